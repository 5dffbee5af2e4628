/*
 * Checks the bug reports: their content, date, size limit and file, and how a process ends after
 * an exception or a fatal signal. A crash would take the test program down with it, so those cases
 * start this same program again as a child, controlled by environment variables. main() sees
 * QM_CRASH_CHILD and runs crashChild() instead of the tests; the parent then judges the exit code,
 * the output and the report file. The other cases call ExceptionReporter directly, and since its
 * settings are shared by the whole process, a test that writes a report sets the file first.
 */
#include "platform/crash/ExceptionReporter.h"
#include "platform/crash/ReportingApplication.h"
#include "tests/support/TimeZoneGuard.h"
#include <QRegularExpression>
#include <QTimeZone>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <sys/mman.h>
#include <stdexcept>

// The crash cases run in a child process (this program started again with QM_CRASH_CHILD set).
static int crashChild(int argc, char **argv, const QByteArray &mode)
{
    // The application, the report settings and the signal handlers must all be in place before the
    // event loop starts, since the failure comes with its first events.
    ReportingApplication app(argc, argv);
    ExceptionReporter::setBugReportFile(qEnvironmentVariable("QM_REPORT_FILE"));
    ExceptionReporter::setMailSubject("Bug Report for Quillmark 2.0.30.0");
    ExceptionReporter::registerSection("SQL*USER-QMZ", "QMZ Data at exception",
                                       [] { return QString("Login to database as: \r\n%%"); });
    ExceptionReporter::installSignalHandlers();
    // The failure is raised from inside the event loop, as it would be in a real event handler, so
    // that an exception passes through ReportingApplication.
    QTimer::singleShot(0, &app, [mode] {
        if (mode == "throw")
            throw std::runtime_error("boom in a handler");
        if (mode == "segv") {
            // A real access violation, on a page that may not be touched (not a null pointer,
            // which the undefined-behaviour checks would catch first).
            void *page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            *static_cast<volatile int *>(page) = 1;
        }
        if (mode == "abort")
            std::abort();
    });
    const int rc = app.exec();
    // Reached when exec() returns, which the parent expects after an exception but not after a
    // signal.
    fputs("orderly end\n", stdout);
    return rc;
}

class TestExceptionReporter : public QObject
{
    Q_OBJECT
private slots:
    void crashWritesReportAndEnds_data();
    void crashWritesReportAndEnds();
    void reportsAreAppendedAndCapped();
    void noFileNoReport();
    void signalSaysWhetherAReportWasWritten_data();
    void signalSaysWhetherAReportWasWritten();
    void localTimeText_data();
    void localTimeText();
    void reportDateIgnoresTheLocale();

private:
    // Shared by all tests of the run, so each one uses its own file or folder names in it.
    QTemporaryDir m_dir;
};

namespace {
// A zone whose offset is not a whole number of hours, 12:45 or 13:45 ahead of UTC, so a report
// written in UTC or without the minutes is noticed.
const char *const kChildZone = "Pacific/Chatham";

// The report's time: the local time of the zone in force, readable, and now.
void verifyReportDate(const QString &report, const QTimeZone &zone)
{
    // [0-9] takes ASCII digits only, so a date written with a locale's own digits does not match.
    // The spaces before the colon are part of the report's layout.
    static const QRegularExpression line(
        "date/time          : ([0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}) ([+-][0-9]{2}:[0-9]{2})\n");
    const QRegularExpressionMatch m = line.match(report);
    QVERIFY2(m.hasMatch(), qPrintable(report.left(300)));
    // Turns "2026-01-02 00:15:05" and "+13:45" into the ISO form "2026-01-02T00:15:05+13:45",
    // which Qt parses with its offset.
    const QDateTime at = QDateTime::fromString(m.captured(1).replace(' ', 'T') + m.captured(2), Qt::ISODate);
    QVERIFY2(at.isValid(), qPrintable(m.captured(0)));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Allows two minutes either way, more than the 20 seconds a child is given to finish.
    QVERIFY2(qAbs(at.secsTo(now)) < 120, qPrintable(m.captured(0)));
    // The offset is asked for at the report's own time, so the check holds in summer and winter
    // time alike.
    QCOMPARE(at.offsetFromUtc(), zone.offsetFromUtc(at));
}
}

void TestExceptionReporter::crashWritesReportAndEnds_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected");
    // True when the event loop is left normally. It also decides whether the registered section is
    // expected in the report.
    QTest::addColumn<bool>("orderly");
    QTest::newRow("exception in a handler") << "throw" << int(ReportingApplication::kExitAfterException)
                                            << "exception message  : boom in a handler" << true;
    // 128 plus the signal number is the shell's convention for a process ended by a signal: 139
    // for SIGSEGV, which is 11 on Linux.
    QTest::newRow("access violation") << "segv" << 128 + SIGSEGV << "SIGSEGV" << false;
    QTest::newRow("abort") << "abort" << 128 + SIGABRT << "SIGABRT" << false;
}

void TestExceptionReporter::crashWritesReportAndEnds()
{
    QFETCH(QString, mode);
    QFETCH(int, exitCode);
    QFETCH(QString, expected);
    QFETCH(bool, orderly);
    // The desktop folder may not exist yet on a new account.
    const QString file = m_dir.filePath(mode + "/Desktop/bugreport.txt");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QM_CRASH_CHILD", mode);
    env.insert("QM_REPORT_FILE", file);
    env.insert("TZ", kChildZone);
    child.setProcessEnvironment(env);
    // Started without arguments; the environment alone makes it a crash child.
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(20000));
    // The child must leave through an exit with the given code. If the signal itself killed it,
    // this would be CrashExit.
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), exitCode);
    QCOMPARE(child.readAllStandardOutput().contains("orderly end"), orderly);

    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(f.readAll());
    QVERIFY2(report.contains(expected), qPrintable(report));
    QVERIFY(report.contains("mail subject       : Bug Report for Quillmark 2.0.30.0"));
    // The section's text comes from a callback, which is expected after an exception but not after
    // a signal, where running ordinary code is not allowed.
    QCOMPARE(report.contains("QMZ Data at exception:"), orderly);
    // The report can hold user data, so other accounts may neither read nor write it.
    QCOMPARE(f.permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
    verifyReportDate(report, QTimeZone(kChildZone));
}

void TestExceptionReporter::reportsAreAppendedAndCapped()
{
    const QString file = m_dir.filePath("capped.txt");
    ExceptionReporter::setBugReportFile(file);
    QVERIFY(ExceptionReporter::writeReport("E1", "first"));
    QVERIFY(ExceptionReporter::writeReport("E2", "second"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QByteArray text = f.readAll();
    QVERIFY(text.contains("first") && text.contains("second"));
    f.close();

    QVERIFY(f.open(QIODevice::Append));
    // Fills the file up to ten bytes below the limit, so the third report can't fit without older
    // text giving way.
    f.write(QByteArray(ExceptionReporter::kMaxFileSize - f.size() - 10, 'x'));
    f.close();
    QVERIFY(ExceptionReporter::writeReport("E3", "third"));
    // The file is closed here, so size() asks the disk and sees what writeReport() left there.
    QVERIFY(f.size() <= ExceptionReporter::kMaxFileSize);
    QVERIFY(f.open(QIODevice::ReadOnly));
    text = f.readAll();
    QVERIFY(text.contains("third"));
    QVERIFY(!text.contains("first"));
}

void TestExceptionReporter::noFileNoReport()
{
    ExceptionReporter::setBugReportFile(QString());
    QVERIFY(!ExceptionReporter::writeReport("E", "nowhere"));
}

void TestExceptionReporter::signalSaysWhetherAReportWasWritten_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("written");
    QTest::newRow("desktop there") << "there/bugreport.txt" << true;
    QTest::newRow("folder missing") << "missing/Desktop/bugreport.txt" << true;
    // a-file is a plain file, so no folder can be made below it.
    QTest::newRow("folder cannot be made") << "a-file/Desktop/bugreport.txt" << false;
    QTest::newRow("no file set") << "" << false;
}

void TestExceptionReporter::signalSaysWhetherAReportWasWritten()
{
    QFETCH(QString, file);
    QFETCH(bool, written);
    QVERIFY(QDir().mkpath(m_dir.filePath("there")));
    // Makes the plain file that stands in the way for the third row. Setting it up again for every
    // row does no harm.
    QFile blocker(m_dir.filePath("a-file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QM_CRASH_CHILD", "abort");
    // An empty name has to stay empty: filePath("") would give the temporary folder itself instead
    // of no file.
    env.insert("QM_REPORT_FILE", file.isEmpty() ? QString() : m_dir.filePath(file));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitCode(), 128 + SIGABRT);
    const QByteArray err = child.readAllStandardError();
    QVERIFY2(err.contains(written ? "qmz: fatal signal, bug report written"
                                  : "qmz: fatal signal, no bug report could be written"),
             err.constData());
    // The message on the error output and the file on disk must agree, so that the program does
    // not announce a report that isn't there.
    QCOMPARE(!file.isEmpty() && QFileInfo(m_dir.filePath(file)).isFile(), written);
}

void TestExceptionReporter::localTimeText_data()
{
    QTest::addColumn<qint64>("utc");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QString>("text");
    QTest::newRow("epoch") << qint64(0) << 0 << "1970-01-01 00:00:00 +00:00";
    // 10:30:05 plus 13:45 is 24:15:05, which has to carry over into the next day.
    QTest::newRow("ahead into the next day")
        << QDateTime(QDate(2026, 1, 1), QTime(10, 30, 5), Qt::UTC).toSecsSinceEpoch() << (13 * 60 + 45) * 60
        << "2026-01-02 00:15:05 +13:45";
    // 02:00 minus 3:30 goes back over both the day and the year. The sign applies to the hours and
    // the minutes.
    QTest::newRow("behind into the previous year")
        << QDateTime(QDate(2027, 1, 1), QTime(2, 0), Qt::UTC).toSecsSinceEpoch() << -(3 * 60 + 30) * 60
        << "2026-12-31 22:30:00 -03:30";
    QTest::newRow("leap day") << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59), Qt::UTC).toSecsSinceEpoch() << 0
                              << "2024-02-29 23:59:59 +00:00";
    // 2100 is divisible by 100 but not by 400, so the day before 1 March is 28 February.
    QTest::newRow("no leap day in 2100") << QDateTime(QDate(2100, 3, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch()
                                         << -3600 << "2100-02-28 23:00:00 -01:00";
    // The time is -43200 seconds, or -39600 with the offset. The day must be rounded down to -1;
    // rounding towards zero would give 1 January 1970.
    QTest::newRow("before 1970") << QDateTime(QDate(1969, 12, 31), QTime(12, 0), Qt::UTC).toSecsSinceEpoch() << 3600
                                 << "1969-12-31 13:00:00 +01:00";
}

void TestExceptionReporter::localTimeText()
{
    QFETCH(qint64, utc);
    QFETCH(int, offset);
    QFETCH(QString, text);
    // The caller supplies the buffer. The text has 26 characters, and its closing zero must fit
    // too, since it is read back as a C string.
    char out[ExceptionReporter::kDateTextSize];
    ExceptionReporter::formatLocalTime(utc, offset, out);
    QCOMPARE(QString::fromLatin1(out), text);
}

void TestExceptionReporter::reportDateIgnoresTheLocale()
{
    // This report is made in the test's own process, so the zone is set here and not through a
    // child's environment.
    const TimeZoneGuard zone(kChildZone);
    const QLocale before;
    // This locale writes numbers with its own digits, which the pattern in verifyReportDate()
    // would refuse.
    QLocale::setDefault(QLocale(QLocale::Arabic, QLocale::Egypt));
    const QString report = ExceptionReporter::reportText("E", "m");
    // Put back before the checks, so that the later tests run under the former locale whatever the
    // outcome.
    QLocale::setDefault(before);
    verifyReportDate(report, QTimeZone(kChildZone));
}

int main(int argc, char **argv)
{
    // Decided before any application object exists, because the child creates its own
    // ReportingApplication and a process may have just one.
    const QByteArray mode = qgetenv("QM_CRASH_CHILD");
    if (!mode.isEmpty())
        return crashChild(argc, argv, mode);
    QApplication app(argc, argv);
    TestExceptionReporter t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_ExceptionReporter.moc"
