#include "platform/desktop/InstanceChannel.h"
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QtEndian>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
    : m_path(instancePath(name + QStringLiteral(".lock")))
{
}

InstanceLock::~InstanceLock()
{
    release();
}

namespace {
// Moves whatever stands at path to a free name beside it. Its contents are not ours to judge, so
// they are kept; only the name is cleared.
bool moveAside(const QByteArray &path)
{
    for (int n = 0; n < 100; ++n) {
        const QByteArray aside = path + ".aside-" + QByteArray::number(qint64(::getpid())) + '-'
                                 + QByteArray::number(n);
        if (::renameat2(AT_FDCWD, path.constData(), AT_FDCWD, aside.constData(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno == ENOENT)
            return true;   // gone meanwhile: the name is free
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// The lock file at path, opened for locking. Something in its place that is no file of ours (a
// folder, full or empty, a link, a pipe, a file we may not open) is removed, or moved aside when
// it cannot be removed, and the file made anew.
int openLockFile(const QByteArray &path)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
        if (fd >= 0) {
            struct stat st;
            if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
                return fd;
            ::close(fd);
        } else if (errno != ELOOP && errno != EACCES && errno != EPERM && errno != EISDIR) {
            return -1;   // out of handles or the like: nothing there is in the way
        }
        if (attempt == 0 && ::unlink(path.constData()) != 0 && ::rmdir(path.constData()) != 0
            && errno != ENOENT && !moveAside(path))
            return -1;
    }
    return -1;
}

// Still the file at path: a holder that gave up removes its file, so a lock got on a removed file
// counts for nothing.
bool isFileAtPath(int fd, const QByteArray &path)
{
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && ::stat(path.constData(), &named) == 0
           && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}
}

bool InstanceLock::tryAcquire()
{
    if (m_fd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(m_path);
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = openLockFile(path);
        if (fd < 0)
            return false;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;   // a live process holds it
        }
        if (!isFileAtPath(fd, path)) {
            ::close(fd);
            continue;
        }
        const QByteArray text = QByteArray::number(qint64(::getpid())) + '\n';
        if (::ftruncate(fd, 0) == 0)
            (void)!::write(fd, text.constData(), size_t(text.size()));
        m_fd = fd;
        return true;
    }
    return false;
}

void InstanceLock::release()
{
    if (m_fd < 0)
        return;
    // Removed while still held, so no later start can lock the old file.
    ::unlink(QFile::encodeName(m_path).constData());
    ::close(m_fd);
    m_fd = -1;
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

bool isInstanceListening(const QString &name)
{
    QLocalSocket socket;
    socket.connectToServer(instancePath(name));
    const bool listening = socket.waitForConnected(1000);
    socket.abort();
    return listening;
}
