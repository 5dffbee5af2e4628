#include "platform/desktop/InstanceChannel.h"
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QtEndian>

QString instanceRuntimeFolder()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (dir.isEmpty())
        dir = QDir::tempPath();
    return dir;
}

static QString instancePath(const QString &name)
{
    return instanceRuntimeFolder() + QLatin1Char('/') + name;
}

InstanceLock::InstanceLock(const QString &name)
    : m_lock(std::make_unique<QLockFile>(instancePath(name + QStringLiteral(".lock"))))
{
    m_lock->setStaleLockTime(0);
}

bool InstanceLock::tryAcquire()
{
    if (!m_held)
        m_held = m_lock->tryLock(0);
    return m_held;
}

void InstanceLock::release()
{
    if (m_held)
        m_lock->unlock();
    m_held = false;
}

QString InstanceLock::path() const
{
    return m_lock->fileName();
}

namespace InstanceProtocol {

QByteArray encode(Kind kind, const QString &text)
{
    const QString t = text.left(kMaxTextChars);
    QByteArray frame(4, '\0');
    qToLittleEndian<quint32>(quint32(1 + 2 * t.size()), frame.data());
    frame.append(char(kind));
    for (QChar c : t) {
        frame.append(char(c.unicode() & 0xFF));
        frame.append(char(c.unicode() >> 8));
    }
    return frame;
}

bool decode(QByteArray &buffer, QList<Frame> &frames)
{
    while (buffer.size() >= 4) {
        const quint32 len = qFromLittleEndian<quint32>(buffer.constData());
        if (len < 1 || len > kMaxFrame || (len - 1) % 2 != 0)
            return false;
        if (quint64(buffer.size()) < 4 + quint64(len))
            return true;
        const quint8 kind = quint8(buffer.at(4));
        if (kind < FirstParameter || kind > Exit)
            return false;
        QString text;
        text.reserve((len - 1) / 2);
        for (quint32 i = 5; i + 1 < 4 + len; i += 2)
            text.append(QChar(char16_t(uchar(buffer[i]) | (uchar(buffer[i + 1]) << 8))));
        frames.append({Kind(kind), text});
        buffer.remove(0, 4 + len);
    }
    return true;
}
}

InstanceServer::InstanceServer(QObject *parent) : QObject(parent), m_server(new QLocalServer(this))
{
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, &InstanceServer::onNewConnection);
}

InstanceServer::~InstanceServer()
{
    close();
}

bool InstanceServer::listen(const QString &name)
{
    const QString path = instancePath(name);
    if (m_server->listen(path))
        return true;
    // Only the lock holder listens, so a socket still there belongs to a process that died.
    QLocalServer::removeServer(path);
    return m_server->listen(path);
}

void InstanceServer::close()
{
    m_server->close();
}

QString InstanceServer::socketPath() const
{
    return m_server->fullServerName();
}

void InstanceServer::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        m_buffers.insert(socket, {});
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void InstanceServer::onReadyRead(QLocalSocket *socket)
{
    if (!m_buffers.contains(socket))
        return;
    QByteArray &buffer = m_buffers[socket];
    buffer.append(socket->readAll());
    QList<InstanceProtocol::Frame> frames;
    if (!InstanceProtocol::decode(buffer, frames)) {
        m_buffers.remove(socket);
        socket->abort();
        return;
    }
    // A handler may run a modal loop or end the program: check what is left after each one.
    QPointer<InstanceServer> self(this);
    QPointer<QLocalSocket> guard(socket);
    for (const InstanceProtocol::Frame &f : frames) {
        emit messageReceived(f.kind, f.text);
        if (!self || !guard)
            return;
        if (guard->state() == QLocalSocket::ConnectedState) {
            guard->write(&InstanceProtocol::kAck, 1);
            guard->flush();
        }
    }
}

bool sendInstanceMessage(const QString &name, InstanceProtocol::Kind kind, const QString &text,
                         int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(instancePath(name));
    if (!socket.waitForConnected(qMin(timeoutMs, 2000)))
        return false;
    socket.write(InstanceProtocol::encode(kind, text));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(timeoutMs))
            return false;
    }
    char ack = 0;
    socket.read(&ack, 1);
    socket.disconnectFromServer();
    return ack == InstanceProtocol::kAck;
}
