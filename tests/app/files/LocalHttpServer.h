#pragma once
#include <QHash>
#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

// A tiny HTTP/1.1 server on 127.0.0.1 for the update tests. Answers GET requests from a table of
// paths; a "silent" path never answers. It serves a bounded number of connections and shuts
// itself down after a minute, so a failing test never leaves it running.
class LocalHttpServer : public QTcpServer
{
public:
    struct Answer
    {
        int status = 200;
        QByteArray body;
        QByteArray headers;   // extra header lines, each ending in "\r\n"
        bool silent = false;
    };

    QHash<QByteArray, Answer> answers;   // by path
    QList<QByteArray> requests;          // request heads as received

    bool start()
    {
        if (!listen(QHostAddress::LocalHost, 0))
            return false;
        m_lifetime.setSingleShot(true);
        QObject::connect(&m_lifetime, &QTimer::timeout, this, [this] { stop(); });
        m_lifetime.start(60000);
        return true;
    }

    void stop()
    {
        close();
        for (QTcpSocket *s : findChildren<QTcpSocket *>())
            s->abort();
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(serverPort()); }
    int count(const QByteArray &path) const
    {
        int n = 0;
        for (const QByteArray &r : requests)
            n += r.startsWith("GET " + path + " ");
        return n;
    }

protected:
    // TLS servers wrap the connection first.
    virtual QTcpSocket *makeSocket(qintptr descriptor)
    {
        auto *s = new QTcpSocket(this);
        s->setSocketDescriptor(descriptor);
        return s;
    }

    void incomingConnection(qintptr descriptor) override
    {
        QTcpSocket *s = makeSocket(descriptor);
        if (++m_connections > 64) {
            s->abort();
            return;
        }
        QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { serve(s); });
    }

private:
    void serve(QTcpSocket *s)
    {
        QByteArray buffer = s->property("head").toByteArray() + s->readAll();
        if (buffer.size() > 16384) {
            s->abort();
            return;
        }
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0) {
            s->setProperty("head", buffer);
            return;
        }
        const QByteArray head = buffer.left(end);
        requests.append(head);
        const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
        const QByteArray path = line.size() > 1 ? line.at(1) : QByteArray();
        const Answer a = answers.value(path, Answer{404, "not here", {}, false});
        if (a.silent)
            return;
        QByteArray reply = "HTTP/1.1 " + QByteArray::number(a.status) + " X\r\nContent-Type: text/plain\r\n"
                           + "Content-Length: " + QByteArray::number(a.body.size()) + "\r\n" + a.headers
                           + "Connection: close\r\n\r\n" + a.body;
        s->write(reply);
        s->disconnectFromHost();
    }

    QTimer m_lifetime;
    int m_connections = 0;
};

// The same server behind TLS with the given certificate and key.
class LocalHttpsServer : public LocalHttpServer
{
public:
    QSslCertificate certificate;
    QSslKey key;
    QList<QSslError> handshakeErrors;
    int encrypted = 0;

    QString base() const { return QStringLiteral("https://127.0.0.1:%1").arg(serverPort()); }

protected:
    QTcpSocket *makeSocket(qintptr descriptor) override
    {
        auto *s = new QSslSocket(this);
        s->setSocketDescriptor(descriptor);
        s->setLocalCertificate(certificate);
        s->setPrivateKey(key);
        QObject::connect(s, &QSslSocket::encrypted, this, [this] { ++encrypted; });
        s->startServerEncryption();
        return s;
    }
};
