// The open-file limit raised at start: up to what a full batch of copies needs, never past the
// hard limit, never lowered; programs the program starts get the user's limit.
#include "platform/desktop/FileAssociation.h"
#include "platform/desktop/OpenFileLimit.h"
#include "tests/support/KilledRuns.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cstdlib>

#include <sys/resource.h>

// Resource limits belong to the whole process, so each case changes them inside a child started by
// RunChild and the test process keeps its own. The child only returns a bool, which the test then
// checks.
class tst_OpenFileLimit : public QObject
{
    Q_OBJECT
private slots:
    void raisesTowardsTheHardLimit_data();
    void raisesTowardsTheHardLimit();
    void startedProgramsGetTheUsersLimit_data();
    void startedProgramsGetTheUsersLimit();
};

void tst_OpenFileLimit::raisesTowardsTheHardLimit_data()
{
    QTest::addColumn<qint64>("soft");
    QTest::addColumn<qint64>("hard");   // -1: left as it is
    QTest::addColumn<qint64>("expected");

    QTest::newRow("default soft limit") << qint64(1024) << qint64(-1) << OpenFileLimit::kWanted;
    QTest::newRow("low soft limit") << qint64(64) << qint64(-1) << OpenFileLimit::kWanted;
    // The hard limit is lowered to 2000 along with the soft one, so raise() has to stop at 2000
    // instead of asking for kWanted.
    QTest::newRow("hard limit below the wish") << qint64(64) << qint64(2000) << qint64(2000);
    QTest::newRow("hard limit reached already") << qint64(500) << qint64(500) << qint64(500);
    // Setting kWanted here would take 100 descriptors away, so raise() must leave the limit alone
    // and return it as it stands.
    QTest::newRow("higher soft limit stays") << OpenFileLimit::kWanted + 100 << qint64(-1) << OpenFileLimit::kWanted + 100;
}

void tst_OpenFileLimit::raisesTowardsTheHardLimit()
{
    QFETCH(qint64, soft);
    QFETCH(qint64, hard);
    QFETCH(qint64, expected);
    rlimit now{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &now) == 0);
    // Without privileges a process can only lower its hard limit, so the machine's own one must
    // cover both the starting soft limit and the result: 2000 in the row with the lowered hard
    // limit, kWanted in the default row. An unlimited one never skips.
    if (now.rlim_max != RLIM_INFINITY && now.rlim_max < rlim_t(std::max(soft, expected)))
        QSKIP("the hard open-file limit here is too low for this case");

    // In a child: a lowered hard limit cannot be raised again.
    const bool asExpected = RunChild([&] {
        rlimit set = now;
        set.rlim_cur = rlim_t(soft);
        if (hard >= 0)
            set.rlim_max = rlim_t(hard);
        if (::setrlimit(RLIMIT_NOFILE, &set) != 0)
            return false;
        rlimit after{};
        return OpenFileLimit::raise() == expected && ::getrlimit(RLIMIT_NOFILE, &after) == 0
               && after.rlim_cur == rlim_t(expected) && OpenFileLimit::current() == expected;
    }, -1);
    QVERIFY(asExpected);
}

void tst_OpenFileLimit::startedProgramsGetTheUsersLimit_data()
{
    QTest::addColumn<bool>("detached");
    // As Qt starts the browser or xdg-open for a web page or a file (QDesktopServices under X11).
    QTest::newRow("opened, detached") << true;
    // A desktop tool run and waited for (the file association's cache updates).
    QTest::newRow("desktop tool") << false;
}

void tst_OpenFileLimit::startedProgramsGetTheUsersLimit()
{
    QFETCH(bool, detached);
    rlimit now{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &now) == 0);
    if (now.rlim_max != RLIM_INFINITY && now.rlim_max < rlim_t(OpenFileLimit::kWanted))
        QSKIP("the hard open-file limit here is too low for this case");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString seen = dir.filePath(QStringLiteral("seen"));
    // The shell reports its own soft limit, so the file shows what the started program really got.
    const QByteArray report = "ulimit -Sn > '" + QFile::encodeName(seen) + "'";
    // Named like the desktop's tool, so a lookup through PATH runs this script when the type is
    // registered.
    const QString tool = dir.filePath(QStringLiteral("bin/update-mime-database"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("bin"))));
    QFile script(tool);
    QVERIFY(script.open(QIODevice::WriteOnly) && script.write("#!/bin/sh\n" + report + "\n") > 0);
    // Closing writes out the buffered text, and it has to come before the run: Linux refuses to
    // execute a file that is open for writing.
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const bool started = RunChild([&] {
        rlimit user = now;
        // 1024 plays the user's limit. raise() lifts it to kWanted in this process, yet the
        // started program must see 1024 again.
        user.rlim_cur = 1024;
        if (::setrlimit(RLIMIT_NOFILE, &user) != 0 || OpenFileLimit::raise() != OpenFileLimit::kWanted)
            return false;
        if (detached)
            return QProcess::startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QString::fromUtf8(report)});
        ::setenv("PATH", QFile::encodeName(dir.filePath(QStringLiteral("bin"))).constData(), 1);
        ::setenv("XDG_DATA_HOME", QFile::encodeName(dir.filePath(QStringLiteral("data"))).constData(), 1);
        ::setenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))).constData(), 1);
        // PATH now names only the script's folder, and the XDG folders lie in the temporary one,
        // away from the user's own.
        const TFileType type{QStringLiteral(".qmz"), QStringLiteral("application/x-quillmark"), QStringLiteral("Data"),
                             QStringLiteral("Quillmark"), QStringLiteral("quillmark")};
        return RegisterFileAssociation(type, QStringLiteral("/usr/bin/qmz"));
    }, -1);
    QVERIFY(started);
    QFile out(seen);
    // A detached shell may outlive the child, and it creates the file before ulimit fills it, so
    // the wait is for content and not just for the file.
    for (QDeadlineTimer deadline(10000); !(out.exists() && out.size() > 0) && !deadline.hasExpired();)
        QThread::msleep(20);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(out.readAll().trimmed(), QByteArray("1024"));
}

QTEST_GUILESS_MAIN(tst_OpenFileLimit)
#include "tst_OpenFileLimit.moc"
