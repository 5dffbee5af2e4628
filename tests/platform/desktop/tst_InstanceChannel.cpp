/*
 * Tests how a second start of the program finds the first and hands it a message: the byte format,
 * the lock file that decides who is first, and the local socket that carries the frames. encode
 * and decode are checked in memory, then InstanceLock and InstanceServer on real files in a
 * temporary runtime folder. The home fixture is created before any lock or server in each of those
 * tests, since their paths lie inside it. A sender waits for an acknowledgement while the server
 * needs this thread's event loop, so the two must run on different threads.
 */
#include "platform/desktop/InstanceChannel.h"
#include "tests/support/TempHome.h"
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QtTest>
#include <future>
#include <QDir>
#include <QFileInfo>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace InstanceProtocol;

// Keeps the arguments of one signal for checking afterwards; the kind is an int so that it
// compares directly with a converted enum value.
struct Received { int kind; QString text; };

class TestInstanceChannel : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void decodeWaitsForWholeFrames();
    void decodeRejectsBadFrames_data();
    void decodeRejectsBadFrames();
    void senderCutsOversizedText();
    void lockIsExclusiveAndReleased();
    void leftoverLockIsTakenOver_data();
    void leftoverLockIsTakenOver();
    void messagesAreAcknowledgedAfterHandling();
    void noListenerMeansNothingSent();
    void staleSocketDoesNotBlockListening();
    void badFrameDropsTheConnection();

private:
    // Sends from another thread while this one runs the server's events.
    bool sendAndWait(const QString &name, Kind kind, const QString &text);
};

void TestInstanceChannel::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks") << QString("   ");
    QTest::newRow("path with blanks") << QString("/home/u/My Data/time sheet.qmz");
    // The last character lies beyond 16 bits and takes two QChars, so this row would show a text
    // cut or counted by visible characters.
    QTest::newRow("non-latin") << QString("/home/\u00e9\u4e2d/\U0001F600.qmz");
    QTest::newRow("100 KB") << QString(100 * 1024, QChar('x'));
}

void TestInstanceChannel::roundTrip()
{
    QFETCH(QString, text);
    // Two frames back to back, as one read from a socket may deliver them: decode must split them
    // and take both out of the buffer.
    QByteArray buffer = encode(AllParameters, text) + encode(Exit, QString());
    QList<Frame> frames;
    QVERIFY(decode(buffer, frames));
    QCOMPARE(frames.size(), 2);
    QCOMPARE(frames[0].kind, AllParameters);
    QCOMPARE(frames[0].text, text);
    QCOMPARE(frames[1].kind, Exit);
    QVERIFY(buffer.isEmpty());
}

void TestInstanceChannel::decodeWaitsForWholeFrames()
{
    const QByteArray whole = encode(FirstParameter, "abc");
    QByteArray buffer;
    QList<Frame> frames;
    for (char c : whole) {
        // Checked before each byte is added, the last one included, so a frame that came out early
        // would fail here.
        QVERIFY(frames.isEmpty());
        buffer.append(c);
        // An unfinished frame is no error: decode returns true and leaves the bytes for the next
        // call. False is kept for input that can never become valid.
        QVERIFY(decode(buffer, frames));
    }
    QCOMPARE(frames.size(), 1);
    QCOMPARE(frames[0].text, QString("abc"));
}

void TestInstanceChannel::decodeRejectsBadFrames_data()
{
    // A frame is a four-byte length, lowest byte first, then one byte of kind and the text at two
    // bytes a character. The length counts kind and text, so a valid one is odd: 1 for no text, 7
    // for "abc".
    QTest::addColumn<QByteArray>("bytes");
    // The size is passed explicitly because the array would otherwise end at the first zero byte.
    // A length of 0 leaves no room even for the kind.
    QTest::newRow("zero length") << QByteArray("\0\0\0\0", 4);
    // Length 2 is the kind plus a single byte, which is half a character.
    QTest::newRow("odd text length") << QByteArray("\x02\0\0\0\x01x", 6);
    QTest::newRow("unknown kind") << QByteArray("\x01\0\0\0\x09", 5);
    // These four bytes claim a length of 2147483647. It must be refused from the header alone, not
    // waited for.
    QTest::newRow("over the cap") << QByteArray("\xff\xff\xff\x7f", 4);
}

void TestInstanceChannel::decodeRejectsBadFrames()
{
    QFETCH(QByteArray, bytes);
    QList<Frame> frames;
    QVERIFY(!decode(bytes, frames));
    QVERIFY(frames.isEmpty());
}

void TestInstanceChannel::senderCutsOversizedText()
{
    QByteArray buffer = encode(AllParameters, QString(kMaxTextChars + 10, 'y'));
    QList<Frame> frames;
    QVERIFY(decode(buffer, frames));
    // Ten characters too many are dropped by encode, so the frame stays within what decode
    // accepts. value(0) gives an empty frame if none came, which fails the comparison instead of
    // reading out of range.
    QCOMPARE(frames.value(0).text.size(), kMaxTextChars);
}

void TestInstanceChannel::lockIsExclusiveAndReleased()
{
    TempHomeFixture home;
    // Two locks of one name in the same process must still exclude each other, so owning the
    // process is not enough to get in.
    InstanceLock first("FLLT9");
    InstanceLock second("FLLT9");
    QVERIFY(first.tryAcquire());
    QVERIFY(first.path().startsWith(home.runtimeDir()));
    QVERIFY(!second.tryAcquire());
    first.release();
    QVERIFY(second.tryAcquire());
}

void TestInstanceChannel::leftoverLockIsTakenOver_data()
{
    QTest::addColumn<QString>("leftover");
    QTest::newRow("killed instance") << "killed";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("garbage") << "garbage";
    QTest::newRow("unrelated live process") << "live";
    QTest::newRow("live process named qmz elsewhere") << "live-elsewhere";
    QTest::newRow("folder in its place") << "folder";
    QTest::newRow("folder with contents") << "full-folder";
    QTest::newRow("dangling link") << "link";
    QTest::newRow("pipe") << "pipe";
    QTest::newRow("no permissions") << "mode0";
}

void TestInstanceChannel::leftoverLockIsTakenOver()
{
    QFETCH(QString, leftover);
    TempHomeFixture home;
    InstanceLock lock("FLLT9");
    const QByteArray path = QFile::encodeName(lock.path());
    auto write = [&](const QByteArray &text) {
        QFile f(lock.path());
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    if (leftover == "killed") {
        QProcess gone;
        gone.start("sleep", {"30"});
        QVERIFY(gone.waitForStarted());
        const qint64 pid = gone.processId();
        gone.kill();
        // Waiting also collects the dead child; until then its process number would still be in
        // use.
        gone.waitForFinished();
        // A lock file's text as these rows write it: process number, program name and host name,
        // one to a line.
        write(QByteArray::number(pid) + "\nqmz\n" + QSysInfo::machineHostName().toUtf8() + "\n");
    } else if (leftover == "empty") {
        write({});
    } else if (leftover == "garbage") {
        // The explicit 17 is needed because the text starts with a zero byte, which would
        // otherwise end it at once.
        write(QByteArray("\x00\xff not a lock \n\n\n", 17));
    } else if (leftover == "live") {
        // This very test process: alive, but no instance of ours.
        write(QByteArray::number(QCoreApplication::applicationPid()) + "\n"
              + QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUtf8() + "\n"
              + QSysInfo::machineHostName().toUtf8() + "\n");
    } else if (leftover == "live-elsewhere") {
        // The process number is alive and the program name is ours, but the host is another one;
        // the lock is still expected to be taken over.
        write(QByteArray::number(QCoreApplication::applicationPid()) + "\nqmz\nsome-other-host\n");
    } else if (leftover == "folder") {
        QVERIFY(QDir().mkpath(lock.path()));
    } else if (leftover == "full-folder") {
        QVERIFY(QDir().mkpath(lock.path() + "/sub"));
        QFile kept(lock.path() + "/sub/kept.txt");
        QVERIFY(kept.open(QIODevice::WriteOnly));
        kept.write("someone's");
    } else if (leftover == "link") {
        // Not even the target's folder exists, so creating a file through the link would fail; the
        // link itself has to give way.
        QVERIFY(QFile::link(home.home() + "/nowhere/else", lock.path()));
    } else if (leftover == "pipe") {
        // A plain open of a pipe blocks until the other end is opened, so reading this as if it
        // were a file could hang the start.
        QCOMPARE(::mkfifo(path.constData(), 0600), 0);
    } else if (leftover == "mode0") {
        write("123\n");
        QVERIFY(QFile::setPermissions(lock.path(), {}));
    }
    QVERIFY(lock.tryAcquire());
    // Whatever stood at the path, a regular file must have taken its place.
    QVERIFY(QFileInfo(lock.path()).isFile());
    if (leftover == "full-folder") {
        // Moved out of the way, not deleted: what it held is still there beside the lock.
        const QStringList beside = QDir(home.runtimeDir()).entryList({"FLLT9.lock?*"}, QDir::Dirs | QDir::NoDotAndDotDot);
        QCOMPARE(beside.size(), 1);
        QFile kept(home.runtimeDir() + "/" + beside.first() + "/sub/kept.txt");
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("someone's"));
    }
    InstanceLock second("FLLT9");
    QVERIFY(!second.tryAcquire());   // and it is a real lock again
    lock.release();
    // Releasing removes the file as well, so the next lock starts from an empty place.
    QVERIFY(!QFileInfo::exists(lock.path()));
    QVERIFY(second.tryAcquire());
}

bool TestInstanceChannel::sendAndWait(const QString &name, Kind kind, const QString &text)
{
    // The arguments are captured by value, so the thread works on its own copies. The call blocks
    // there until it is acknowledged or its time runs out.
    auto result = std::async(std::launch::async, [=] { return sendInstanceMessage(name, kind, text, 5000); });
    // Each wait lasts at most 5 ms, and in between the server on this thread gets to read, emit
    // its signal and answer.
    while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
        QCoreApplication::processEvents();
    return result.get();
}

void TestInstanceChannel::messagesAreAcknowledgedAfterHandling()
{
    TempHomeFixture home;
    InstanceServer server;
    QVERIFY(server.listen("TQMMain"));
    QVERIFY(server.socketPath().startsWith(home.runtimeDir()));
    QList<Received> got;
    connect(&server, &InstanceServer::messageReceived, this,
            [&](Kind k, const QString &t) { got.append({k, t}); });

    QVERIFY(sendAndWait("TQMMain", FirstParameter, "/tmp/a b.qmz"));
    QCOMPARE(got.size(), 1);   // handled before the sender saw the acknowledgement
    QVERIFY(sendAndWait("TQMMain", AllParameters, QString(100 * 1024, 'z')));
    QVERIFY(sendAndWait("TQMMain", Exit, QString()));
    QCOMPARE(got.size(), 3);
    QCOMPARE(got[0].kind, int(FirstParameter));
    QCOMPARE(got[0].text, QString("/tmp/a b.qmz"));
    QCOMPARE(got[1].text.size(), 100 * 1024);
    QCOMPARE(got[2].kind, int(Exit));
}

void TestInstanceChannel::noListenerMeansNothingSent()
{
    TempHomeFixture home;
    QElapsedTimer t;
    t.start();
    QVERIFY(!sendInstanceMessage("TQMMain", AllParameters, "x", 5000));
    // Far below the 5000 allowed, which shows that the sender gives up at once when nobody listens
    // instead of waiting out its time.
    QVERIFY(t.elapsed() < 1000);
}

void TestInstanceChannel::staleSocketDoesNotBlockListening()
{
    TempHomeFixture home;
    // A socket file whose process is gone: bound, never served.
    const QByteArray path = QFile::encodeName(home.runtimeDir() + "/TQMMain");
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    qstrncpy(addr.sun_path, path.constData(), sizeof addr.sun_path);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    QVERIFY(fd >= 0);
    // bind creates the socket file, and closing the descriptor does not remove it; that is how a
    // killed process leaves one behind.
    QCOMPARE(::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0);
    ::close(fd);
    QVERIFY(QFile::exists(QString::fromLocal8Bit(path)));
    // The file exists but nobody accepts on it, so its presence must not be taken for a running
    // instance.
    QVERIFY(!sendInstanceMessage("TQMMain", AllParameters, "x", 1000));

    InstanceServer server;
    QVERIFY(server.listen("TQMMain"));
    int count = 0;
    connect(&server, &InstanceServer::messageReceived, this, [&] { ++count; });
    QVERIFY(sendAndWait("TQMMain", AllParameters, "x"));
    QCOMPARE(count, 1);
}

void TestInstanceChannel::badFrameDropsTheConnection()
{
    TempHomeFixture home;
    InstanceServer server;
    QVERIFY(server.listen("TQMMain"));
    int count = 0;
    connect(&server, &InstanceServer::messageReceived, this, [&] { ++count; });
    QLocalSocket raw;
    raw.connectToServer(server.socketPath());
    // The kernel completes a local connection before the server accepts it, so this works without
    // running the event loop.
    QVERIFY(raw.waitForConnected(1000));
    // The header claims 2147483647 bytes and 64 follow; the server has to drop the connection
    // rather than wait for the rest.
    raw.write(QByteArray("\xff\xff\xff\x7f", 4) + QByteArray(64, 'x'));
    raw.flush();
    // The macro runs the event loop while it waits, which the server on this thread needs to read
    // the bytes and hang up.
    QTRY_COMPARE(raw.state(), QLocalSocket::UnconnectedState);
    QCOMPARE(count, 0);
    // One bad client costs only its own connection; the next sender is served as usual.
    QVERIFY(sendAndWait("TQMMain", AllParameters, "still served"));
    QCOMPARE(count, 1);
}

QTEST_MAIN(TestInstanceChannel)
#include "tst_InstanceChannel.moc"
