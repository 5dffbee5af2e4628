#include "platform/crash/ExceptionReporter.h"
#include "tests/support/DataFileFixture.h"
#include "tests/support/FileFixture.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestStartFiles.h"
#include "common/klaMutex.h"
#include "app/qmzStart.h"
#include "platform/desktop/InstanceChannel.h"
#include "platform/files/FileNameBytes.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocale>
#include <QProcess>
#include <QScopeGuard>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestQmzStart : public QObject
{
    Q_OBJECT
private slots:
    void joinedCommandLine_data();
    void joinedCommandLine();
    void isAdoAvailable();
    void setupBugReport();
    void formatsIgnoreTheUserLocale();
    void freshHomeStartAndSecondStarts();
    void killedFirstInstanceDoesNotBlockTheNextStart();
    void garbageLockDoesNotKeepTheProgramOut();
    void startThatReachesNoInstanceSaysSo();
    void unansweredStartShowsARealBox();
    void exitWhileABoxIsUpEnds_data();
    void exitWhileABoxIsUpEnds();
    void exitWhileAForwardedFilesBoxIsUpEnds_data();
    void exitWhileAForwardedFilesBoxIsUpEnds();
    void fileNamesThatAreNotTextOpen();

private:
    QString qmz() const { return QStringLiteral(QM_TEMPLATE_DIR "/qmz"); }
    // The program is qmz unless one is given.
    void startFirst(QProcess &p, const TempHomeFixture &home, const QStringList &args = {},
                    const QString &program = {});
    int runSecond(const QStringList &args, qint64 *elapsedMs = nullptr, const QString &program = {});
    // Arguments for /bin/sh that start qmz with this one parameter as these bytes: QProcess would
    // turn the bytes of a name that are not UTF-8 into '?'.
    QStringList qmzWithBytes(const QByteArray &parameter) const
    {
        QString octal;
        for (const char c : parameter)
            octal += QString::asprintf("\\%03o", unsigned(uchar(c)));
        return {"-c", "exec \"$0\" \"$(printf '" + octal + "')\"", qmz()};
    }
};

void TestQmzStart::joinedCommandLine_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("joined");
    QTest::newRow("no parameters") << QStringList{"qmz"} << "";
    QTest::newRow("one") << QStringList{"qmz", "/d/x.qmz"} << "/d/x.qmz";
    QTest::newRow("path split at blanks") << QStringList{"qmz", "/my", "data/x.qmz"} << "/my data/x.qmz";
    QTest::newRow("blanks only") << QStringList{"qmz", "   ", " "} << "";
    QTest::newRow("empty parameters") << QStringList{"qmz", "", ""} << "";
    QTest::newRow("inner blanks kept") << QStringList{"qmz", "a  b", "", "c"} << "a  b  c";
    QTest::newRow("control characters trimmed") << QStringList{"qmz", "\t\x01x\r\n"} << "x";
    QTest::newRow("no-break space kept") << QStringList{"qmz", "\u00a0x"} << "\u00a0x";
    QTest::newRow("program name never joined") << QStringList{"/usr/bin/qmz"} << "";
}

void TestQmzStart::joinedCommandLine()
{
    QFETCH(QStringList, args);
    QFETCH(QString, joined);
    QCOMPARE(JoinedCommandLine(args), joined);
}

void TestQmzStart::isAdoAvailable()
{
    ScriptedMessageBoxPresenter boxes;
    QVERIFY(IsAdoAvailable());   // the test machine has the driver
    QVERIFY(IsAdoAvailable({"QPSQL", "QSQLITE"}));
    QCOMPARE(boxes.count(), 0);

    QVERIFY(!IsAdoAvailable({"QPSQL"}));
    QCOMPARE(boxes.count(), 1);
    const MessageBoxRequest &r = boxes.last();
    QCOMPARE(r.kind, MessageBoxRequest::Info);
    QCOMPARE(r.title, QString("You must have Microsoft MDAC and Jet Engine installed."));
    QVERIFY(r.text.startsWith("You can download the setup for it at <a href=\"https://"));
    QVERIFY(r.text.endsWith("/download.htm</a>"));
    QCOMPARE(r.footer, QString("Mintora Requires MDAC to be Installed"));
}

void TestQmzStart::setupBugReport()
{
    TempHomeFixture home;
    SetupBugReport();
    QCOMPARE(ExceptionReporter::bugReportFile(), home.home() + "/Desktop/bugreport.txt");
    QCOMPARE(ExceptionReporter::mailSubject(), QString("Bug Report for Quillmark 2.0.30.0"));
}

void TestQmzStart::formatsIgnoreTheUserLocale()
{
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    FixFormatSettings();
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));   // changed while running
    QCOMPARE(FormatSettings.dateText(QDate(2026, 3, 7)), QString("03/07/2026"));
    QCOMPARE(FormatSettings.CurrencyDecimals, 2);
    QLocale::setDefault(before);
}

void TestQmzStart::startFirst(QProcess &p, const TempHomeFixture &home, const QStringList &args,
                              const QString &program)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_LOGGING_RULES", "*.debug=false;qmz.instance.debug=true");
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    // "Show on startup" off: a welcome dialog would count as a dialog that shows, and second
    // starts then forward one message only.
    QVERIFY(QDir().mkpath(home.configHome() + "/Mintora"));
    QVERIFY(SwitchOffWelcomeDialog());
    p.start(program.isEmpty() ? qmz() : program, args);
    QVERIFY(p.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(home.runtimeDir() + "/TQMMain").exists(), 15000);
}

int TestQmzStart::runSecond(const QStringList &args, qint64 *elapsedMs, const QString &program)
{
    QProcess p;
    QElapsedTimer t;
    t.start();
    p.start(program.isEmpty() ? qmz() : program, args);
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished();
        return -1;
    }
    if (elapsedMs)
        *elapsedMs = t.elapsed();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
}

void TestQmzStart::freshHomeStartAndSecondStarts()
{
    TempHomeFixture home;
    QProcess first;
    startFirst(first, home);

    QFile ini(home.configHome() + "/Mintora/qmz.ini");
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // A fresh start writes an empty settings file; the background update check may have noted its
    // day by now, and nothing else.
    const QByteArray bytes = ini.readAll();
    QVERIFY(bytes.startsWith("\xFF\xFE"));
    const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData() + 2),
                                            (bytes.size() - 2) / 2);
    QVERIFY2(text.isEmpty() || text.startsWith(QStringLiteral("[Update]\r\nDate=")), qPrintable(text));
    QCOMPARE(text.count(QLatin1Char('[')), text.isEmpty() ? 0 : 1);
    QVERIFY(QDir(home.home() + "/Documents/Quillmark Data Files").exists());

    qint64 ms = 0;
    QCOMPARE(runSecond({"/tmp/My Data/time sheet.qmz"}, &ms), 0);
    // Answered by the running one, not ended by the 10 s a start waits for it (how fast is the
    // start benchmark's question, not this test's).
    QVERIFY2(ms < 8000, qPrintable(QString::number(ms)));
    QCOMPARE(runSecond({"/tmp/My", "Data/x.qmz"}), 0);
    QCOMPARE(runSecond({}), 0);
    QCOMPARE(runSecond({"   ", " "}), 0);
    QCOMPARE(runSecond({QString(100 * 1024, 'p')}), 0);

    QElapsedTimer exiting;
    exiting.start();
    QVERIFY(RequestRunningInstanceExit("TQMMain"));
    QVERIFY(first.waitForFinished(15000));
    const QString log = QString::fromUtf8(first.readAll());
    // A rare crash at this exit under heavy load: keep what the program said and how long it took.
    QVERIFY2(first.exitStatus() == QProcess::NormalExit && first.exitCode() == 0,
             qPrintable(QStringLiteral("exit after %1 ms, code %2\n").arg(exiting.elapsed()).arg(first.exitCode())
                        + log.right(4000)));
    QVERIFY(!QFileInfo::exists(home.runtimeDir() + "/TQMMain"));

    // Message 1 and message 2 of each start, in order.
    const QStringList expected = {
        "\"/tmp/My Data/time sheet.qmz\"", "\"/tmp/My Data/time sheet.qmz\"",
        "\"/tmp/My\"", "\"/tmp/My Data/x.qmz\"",
        "0 characters", "0 characters",
        "3 characters", "0 characters",
        "102400 characters", "102400 characters"};
    qsizetype at = 0;
    for (const QString &e : expected) {
        at = log.indexOf(e, at);
        QVERIFY2(at >= 0, qPrintable(e + "\n" + log.left(2000)));
        at += e.size();
    }
}

void TestQmzStart::killedFirstInstanceDoesNotBlockTheNextStart()
{
    TempHomeFixture home;
    {
        QProcess killed;
        startFirst(killed, home);
        killed.kill();   // SIGKILL: lock and socket stay behind
        QVERIFY(killed.waitForFinished(5000));
    }
    QVERIFY(QFileInfo::exists(home.runtimeDir() + "/TQMMain"));
    QVERIFY(QFileInfo::exists(home.runtimeDir() + "/FLLT9.lock"));

    // The next start takes the stale lock over and listens again in place of the old socket.
    QProcess next;
    const QDateTime oldSocket = QFileInfo(home.runtimeDir() + "/TQMMain").lastModified();
    QTest::qWait(20);
    startFirst(next, home);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(home.runtimeDir() + "/TQMMain").lastModified() != oldSocket, 15000);
    QCOMPARE(runSecond({"/tmp/after.qmz"}), 0);
    next.terminate();   // SIGTERM ends the orderly way, giving lock and socket up
    QVERIFY(next.waitForFinished(15000));
    QCOMPARE(next.exitStatus(), QProcess::NormalExit);
    QCOMPARE(next.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(home.runtimeDir() + "/TQMMain"));
    QVERIFY(!QFileInfo::exists(home.runtimeDir() + "/FLLT9.lock"));
    QVERIFY(QString::fromUtf8(next.readAll()).contains("\"/tmp/after.qmz\""));
}

void TestQmzStart::garbageLockDoesNotKeepTheProgramOut()
{
    TempHomeFixture home;
    QVERIFY(QDir().mkpath(home.runtimeDir()));
    QFile lock(home.runtimeDir() + "/FLLT9.lock");
    QVERIFY(lock.open(QIODevice::WriteOnly));
    lock.write("garbage\n\0\xff");
    lock.close();
    QProcess first;
    startFirst(first, home);   // listening means it became the first instance
    QCOMPARE(runSecond({"/tmp/x.qmz"}), 0);
    first.terminate();
    QVERIFY(first.waitForFinished(15000));
    QCOMPARE(first.exitCode(), 0);
}

void TestQmzStart::startThatReachesNoInstanceSaysSo()
{
    TempHomeFixture home;
    ScriptedMessageBoxPresenter boxes;
    InstanceLock holder("FLLT9");   // alive, but not answering on the socket
    QVERIFY(holder.tryAcquire());
    CreateInstanceMutex("FLLT9");
    QVERIFY(!IsFirstInstance());
    QCOMPARE(RunSecondInstance("TQMMain", {"qmz", "/tmp/x.qmz"}, 300), TSecondStart::NotReached);
    QCOMPARE(boxes.count(), 1);
    QCOMPARE(boxes.last().title, QString("Quillmark does not answer"));

    holder.release();   // the holder ended: this start is the first instance now, silently
    QCOMPARE(RunSecondInstance("TQMMain", {"qmz"}, 300), TSecondStart::BecameFirst);
    QVERIFY(IsFirstInstance());
    QCOMPARE(boxes.count(), 1);
    ReleaseInstanceMutex();
}

// The box itself, as the user sees it (QM_SCREENSHOTS=folder keeps a picture of it).
void TestQmzStart::unansweredStartShowsARealBox()
{
    TempHomeFixture home;
    InstanceLock holder("FLLT9");
    QVERIFY(holder.tryAcquire());
    CreateInstanceMutex("FLLT9");
    bool seen = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget *box = QApplication::activeModalWidget();
        if (!box || !box->isVisible())
            return;
        const QString folder = qEnvironmentVariable("QM_SCREENSHOTS");
        if (!folder.isEmpty())
            box->grab().save(folder + "/second-start-no-answer.png");
        seen = true;
        box->close();
    });
    poll.start(50);
    QCOMPARE(RunSecondInstance("TQMMain", {"qmz"}, 100), TSecondStart::NotReached);
    QVERIFY(seen);
    ReleaseInstanceMutex();
}

void TestQmzStart::exitWhileABoxIsUpEnds_data()
{
    QTest::addColumn<bool>("bySignal");
    QTest::newRow("SIGTERM") << true;
    QTest::newRow("exit message") << false;
}

void TestQmzStart::exitWhileABoxIsUpEnds()
{
    QFETCH(bool, bySignal);
    TempHomeFixture home;
    // A file older than the version table: its open shows "Database upgraded" and waits there.
    QTemporaryDir dir;
    const QString old = dir.filePath("v3.qmz");
    QVERIFY(CopyEmptyDataFile(old));
    for (const char *sql : {"DROP TABLE dbVer", "DROP TABLE dbQmCategory", "DELETE FROM dbQmPriorities",
                            "DROP INDEX ixPeriodsTask", "DROP INDEX ixPeriodsOpen"})
        ExecOnDataFile(old, sql);
    QProcess first;
    startFirst(first, home, {old});
    QTRY_VERIFY_WITH_TIMEOUT(ValueOnDataFile(old, "SELECT count(*) FROM sqlite_master WHERE name = 'dbVer'").toInt() == 1
                                 && ValueOnDataFile(old, "SELECT iVersion FROM dbVer").toInt() == 7,
                             15000);
    QTest::qWait(300);   // the box follows the upgrade's commit
    QCOMPARE(first.state(), QProcess::Running);

    if (bySignal)
        first.terminate();
    else
        QVERIFY(RequestRunningInstanceExit("TQMMain"));
    // The orderly way: box closed, shutdown order run, lock and socket given up.
    QVERIFY(first.waitForFinished(8000));
    QCOMPARE(first.exitStatus(), QProcess::NormalExit);
    QCOMPARE(first.exitCode(), 0);
    QVERIFY(!QFileInfo::exists(home.runtimeDir() + "/TQMMain"));
    QVERIFY(!QFileInfo::exists(home.runtimeDir() + "/FLLT9.lock"));
    // The next start is the first instance again.
    QProcess next;
    startFirst(next, home);
    next.terminate();
    QVERIFY(next.waitForFinished(15000));
    QCOMPARE(next.exitCode(), 0);
}

void TestQmzStart::exitWhileAForwardedFilesBoxIsUpEnds_data()
{
    QTest::addColumn<QString>("exit");
    QTest::newRow("exit message") << "message";
    QTest::newRow("SIGTERM") << "signal";
    QTest::newRow("second start, then SIGTERM") << "second start";
}

// The box of a file handed over by a second start: opened from the instance channel, not from the
// window. Each exit ends the orderly way every time.
void TestQmzStart::exitWhileAForwardedFilesBoxIsUpEnds()
{
    QFETCH(QString, exit);
    TempHomeFixture home;
    QTemporaryDir dir;
    const QString good = dir.filePath("A.qmz");
    QVERIFY(CopyEmptyDataFile(good));
    const QString bad = dir.filePath("damaged.qmz");
    {
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(4096, '\x5a'));
    }
    const QString report = home.home() + "/Desktop/bugreport.txt";
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QByteArray tag = QByteArray("try ") + QByteArray::number(attempt + 1);
        QProcess first;
        startFirst(first, home, {good});
        // A second start's first message, from a start that waits a few seconds for its answer and
        // then gives up and hangs up, as an impatient one does (an answer held back until the box
        // closes would come long after: the box stays up until the exit below).
        const bool answered = sendInstanceMessage("TQMMain", InstanceProtocol::FirstParameter, bad, 5000);
        // It was taken in and opened the file: the box is up a moment later.
        QTRY_VERIFY2_WITH_TIMEOUT(QString::fromUtf8(first.peek(1 << 20)).contains("damaged.qmz"), tag, 10000);
        QTest::qWait(300);
        QVERIFY2(first.state() == QProcess::Running, tag);

        if (exit == "message") {
            QVERIFY2(RequestRunningInstanceExit("TQMMain"), tag);
        } else {
            if (exit == "second start")
                QCOMPARE(runSecond({bad}), 0);
            first.terminate();
        }
        QVERIFY2(first.waitForFinished(8000), tag);
        const QByteArray log = first.readAll();
        QVERIFY2(first.exitStatus() == QProcess::NormalExit && first.exitCode() == 0,
                 (tag + ": exit code " + QByteArray::number(first.exitCode()) + "\n" + log).constData());
        QVERIFY2(!QFileInfo::exists(home.runtimeDir() + "/TQMMain"), tag);
        QVERIFY2(!QFileInfo::exists(home.runtimeDir() + "/FLLT9.lock"), tag);
        QVERIFY2(!QFileInfo::exists(report), tag);
        QVERIFY2(answered, tag);   // at once, although a box followed
    }
}

// Data files in a folder whose name is not UTF-8, one named on the command line and one handed
// over by a second start: both open (the settings remember each as the last file opened).
void TestQmzStart::fileNamesThatAreNotTextOpen()
{
    TempHomeFixture home;
    QTemporaryDir dir;
    const auto removeAll = qScopeGuard([&dir] { RemoveTree(dir.path()); });   // QDir cannot name these
    const QByteArray folder = QFile::encodeName(dir.path()) + "/in\xFF\xC3";
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    const QList<QByteArray> files = {folder + "/first\xE9.qmz", folder + "/second\xFE.qmz"};
    for (const QByteArray &file : files) {
        QVERIFY(CopyEmptyDataFile(dir.filePath("made.qmz")));
        QCOMPARE(::rename(QFile::encodeName(dir.filePath("made.qmz")).constData(), file.constData()), 0);
    }
    const QString ini = home.configHome() + "/Mintora/qmz.ini";
    const auto lastPathIs = [&ini](const QByteArray &file) {
        QFile f(ini);
        if (!f.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = f.readAll().mid(2);
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(bytes.constData()), bytes.size() / 2);
        return text.contains("LastPath=" + FileNameBytes::decode(file) + "\r\n");
    };

    QProcess first;
    startFirst(first, home, qmzWithBytes(files.at(0)), "/bin/sh");
    QTRY_VERIFY_WITH_TIMEOUT(lastPathIs(files.at(0)), 15000);
    QCOMPARE(runSecond(qmzWithBytes(files.at(1)), nullptr, "/bin/sh"), 0);
    QTRY_VERIFY_WITH_TIMEOUT(lastPathIs(files.at(1)), 15000);

    QVERIFY(RequestRunningInstanceExit("TQMMain"));
    QVERIFY(first.waitForFinished(15000));
    QCOMPARE(first.exitCode(), 0);
    const QString log = QString::fromUtf8(first.readAll());
    QVERIFY2(!log.contains("Nothing was opened") && !log.contains("could not be opened"), qPrintable(log));
}

QTEST_MAIN(TestQmzStart)
#include "tst_qmzStart.moc"
