#pragma once
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLocalSocket;

// The per-user folder of the single-instance lock and socket (user-only, as XDG_RUNTIME_DIR is).
QString instanceRuntimeFolder();

// The lock that makes one process the first instance: an advisory lock held on the lock file for
// the whole run. The system drops it when its holder ends in any way, so whatever a lock file
// holds (a killed instance's process id, an unrelated live process's id, garbage, nothing) never
// keeps a start out; the file's text only tells a person which process holds it.
class InstanceLock
{
public:
    explicit InstanceLock(const QString &name);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    bool tryAcquire();          // true only for the process that now holds the lock
    void release();             // gives the lock up and removes the file
    QString path() const { return m_path; }

private:
    QString m_path;
    int m_fd = -1;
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
// True when an instance accepts connections under name (it may still be busy handling others).
bool isInstanceListening(const QString &name);
