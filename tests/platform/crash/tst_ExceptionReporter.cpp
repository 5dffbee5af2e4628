#include "platform/crash/ExceptionReporter.h"
#include "platform/crash/ReportingApplication.h"
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <stdexcept>

// The crash cases run in a child process (this program started again with QM_CRASH_CHILD set).
static int crashChild(int argc, char **argv, const QByteArray &mode)
{
    ReportingApplication app(argc, argv);
    ExceptionReporter::setBugReportFile(qEnvironmentVariable("QM_REPORT_FILE"));
    ExceptionReporter::setMailSubject("Bug Report for Quillmark 2.0.30.0");
    ExceptionReporter::registerSection("SQL*USER-QMZ", "QMZ Data at exception",
                                       [] { return QString("Login to database as: \r\n%%"); });
    ExceptionReporter::installSignalHandlers();
    QTimer::singleShot(0, &app, [mode] {
        if (mode == "throw")
            throw std::runtime_error("boom in a handler");
        if (mode == "segv")
            *static_cast<volatile int *>(nullptr) = 1;
        if (mode == "abort")
            std::abort();
    });
    const int rc = app.exec();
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

private:
    QTemporaryDir m_dir;
};

void TestExceptionReporter::crashWritesReportAndEnds_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("orderly");
    QTest::newRow("exception in a handler") << "throw" << int(ReportingApplication::kExitAfterException)
                                            << "exception message  : boom in a handler" << true;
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
    if (!orderly)
        QDir().mkpath(QFileInfo(file).absolutePath());
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QM_CRASH_CHILD", mode);
    env.insert("QM_REPORT_FILE", file);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitStatus(), QProcess::NormalExit);
    QCOMPARE(child.exitCode(), exitCode);
    QCOMPARE(child.readAllStandardOutput().contains("orderly end"), orderly);

    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(f.readAll());
    QVERIFY2(report.contains(expected), qPrintable(report));
    QVERIFY(report.contains("mail subject       : Bug Report for Quillmark 2.0.30.0"));
    QCOMPARE(report.contains("QMZ Data at exception:"), orderly);
    QCOMPARE(f.permissions() & (QFile::ReadOther | QFile::WriteOther), QFile::Permissions());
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
    f.write(QByteArray(ExceptionReporter::kMaxFileSize - f.size() - 10, 'x'));
    f.close();
    QVERIFY(ExceptionReporter::writeReport("E3", "third"));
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

int main(int argc, char **argv)
{
    const QByteArray mode = qgetenv("QM_CRASH_CHILD");
    if (!mode.isEmpty())
        return crashChild(argc, argv, mode);
    QApplication app(argc, argv);
    TestExceptionReporter t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_ExceptionReporter.moc"
