#pragma once
#include <QByteArray>
#include <QHash>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLocalSocket;

// The per-user folder of the single-instance lock and socket (user-only, as XDG_RUNTIME_DIR is).
QString instanceRuntimeFolder();

// The lock that makes one process the first instance. A lock left by a killed process is stale
// and taken over; the lock is never given up by age while its holder runs. Take it once the
// application object exists: the lock records the program's name, which tells a live holder from
// a process that merely got the same id.
class InstanceLock
{
public:
    explicit InstanceLock(const QString &name);
    bool tryAcquire();          // true only for the process that now holds the lock
    void release();
    bool isHeld() const { return m_held; }
    QString path() const;

private:
    std::unique_ptr<QLockFile> m_lock;
    bool m_held = false;
};

// Framing of the messages between a second start and the running instance:
// 4-byte little-endian length of the rest, 1 byte kind, then the text as UTF-16LE.
// The running instance answers each handled message with one acknowledgement byte.
namespace InstanceProtocol {
enum Kind : quint8 { FirstParameter = 1, AllParameters = 2, Exit = 3 };
constexpr int kMaxTextChars = 256 * 1024;                 // larger texts are cut by the sender
constexpr quint32 kMaxFrame = 1 + 2 * kMaxTextChars;
constexpr char kAck = 0x06;

QByteArray encode(Kind kind, const QString &text);
// Takes complete frames off the front of buffer. False when the buffer holds a bad frame.
struct Frame { Kind kind; QString text; };
bool decode(QByteArray &buffer, QList<Frame> &frames);
}

// The running instance's end: listens under a name and reports each message; the sender's wait
// ends when the handler has returned.
class InstanceServer : public QObject
{
    Q_OBJECT
public:
    explicit InstanceServer(QObject *parent = nullptr);
    ~InstanceServer() override;
    // Listens under name in the runtime folder; a socket left by a killed instance is replaced.
    bool listen(const QString &name);
    void close();
    QString socketPath() const;

signals:
    void messageReceived(InstanceProtocol::Kind kind, const QString &text);

private:
    void onNewConnection();
    void onReadyRead(QLocalSocket *socket);

    QLocalServer *m_server;
    QHash<QLocalSocket *, QByteArray> m_buffers;
};

// The second start's end: sends one message and waits for the acknowledgement.
// False when no instance listens, or it did not acknowledge in time.
bool sendInstanceMessage(const QString &name, InstanceProtocol::Kind kind, const QString &text,
                         int timeoutMs = 10000);
