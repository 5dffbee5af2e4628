/*
 * Checks the extra sections of the exception report: how their texts are scrambled and put
 * together, which of them reach a report, and what a real exception leaves on disk. Section
 * registration and the text sources are set through free functions and outlast a single test. The
 * last test starts this same program again as a child, lets an exception escape from an event
 * handler there, and reads the report file the child wrote.
 */
#include "common/madPlugin.h"
#include "platform/crash/ExceptionReporter.h"
#include "platform/crash/ReportingApplication.h"
#include "platform/ini/RegistryStore.h"
#include "tests/support/TempHome.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <stdexcept>

// The event-handler case runs in a child process (this program started again with QM_CRASH_CHILD).
static int crashChild(int argc, char **argv)
{
    // The child's path: the file, sections and text sources are all in place before the event loop
    // starts, so the report can include them.
    ReportingApplication app(argc, argv);
    ExceptionReporter::setBugReportFile(qEnvironmentVariable("QM_REPORT_FILE"));
    RegisterReportSections();
    SetReportTextSources([] { return QStringLiteral("/home/ann/Quillmark Data Files/mine.qmz"); },
                         [] { return QStringLiteral("Ann's Shop\r\nAnn"); });
    // The throw has to happen inside event delivery, so it waits in a zero timer that fires once
    // exec() is running.
    QTimer::singleShot(0, &app, [] { throw std::runtime_error("boom in a handler"); });
    return app.exec();
}

class tst_madPlugin : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test, so sections registered by one do not show up in the
    // reports of the next.
    void init() { UnregisterReportSections(); }
    void scrambleRoundTrip_data();
    void scrambleRoundTrip();
    void sectionTexts();
    void shippedReportHoldsProductSectionOnly();
    void connectionSectionNamesOnlyThePath();
    void registryNamesAreRead();
    void exceptionInHandlerWritesSectionsInOrder();
};

void tst_madPlugin::scrambleRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("ascii") << QStringLiteral("Brightwater Design Studio\r\n12 Main St");
    QTest::newRow("non-latin") << QStringLiteral("Müller & Söhne – 東京");
}

void tst_madPlugin::scrambleRoundTrip()
{
    QFETCH(QString, text);
    const QString hex = ScrambleReportText(text, kReportSeed);
    // Two hex digits stand for each UTF-8 byte, not for each character: the two Japanese
    // characters take 6 bytes and so 12 digits.
    QCOMPARE(hex.size(), text.toUtf8().size() * 2);
    QVERIFY(hex == hex.toUpper());
    // Empty text scrambles to an empty string under both seeds, so the comparison of two seeds
    // could not hold for it.
    if (!text.isEmpty()) {
        QVERIFY(!hex.contains(QStringLiteral("4272")));   // "Br" does not show through
        QVERIFY(hex != ScrambleReportText(text, kReportSeed + 1));
    }
    QCOMPARE(UnscrambleReportText(hex, kReportSeed), text);
}

void tst_madPlugin::sectionTexts()
{
    TempHomeFixture home;
    const QString company = QStringLiteral("First Co\r\nA\r\nB");
    SetReportTextSources([] { return QStringLiteral("/data/one.qmz"); }, [company] { return company; });
    const QString scrambled = ScrambleReportText(company, kReportSeed);
    // No user name has been stored here, so nothing stands before the separator, and the company
    // text follows it in scrambled form.
    QCOMPARE(ReportSectionText("SQL*USER-QMZ"), "Login to database as: \r\n%%" + scrambled);
    QCOMPARE(ReportSectionText("SQL*PARM"), "Login to database as: \r\n%%%%" + scrambled);
    QCOMPARE(ReportSectionText("SQL*USER-LQZ"), "Login to database as: \r\n%%%%" + scrambled);
    QCOMPARE(ReportSectionText("SQL*PLUS"), QStringLiteral("Transaction: \r\n"));
    // This section has no readable heading: the line break and the company text are scrambled
    // together as one string.
    QCOMPARE(ReportSectionText("SQL*USER-GKJ"), ScrambleReportText("\r\n" + company, kReportSeed));

    // Nothing opened yet: the product section ends with the separator.
    SetReportTextSources({}, {});
    QCOMPARE(ReportSectionText("SQL*USER-QMZ"), QStringLiteral("Login to database as: \r\n%%"));
}

void tst_madPlugin::shippedReportHoldsProductSectionOnly()
{
    TempHomeFixture home;
    RegisterReportSections();
    const QString report = ExceptionReporter::reportText("E", "m");
    const qsizetype modules = report.indexOf("\nmodules:\n");
    const qsizetype hardware = report.indexOf("\nhardware:\n");
    const qsizetype product = report.indexOf("\nQMZ Data at exception:\n");
    // The comparisons also catch a heading that is absent, because indexOf then gives -1.
    QVERIFY2(modules > 0 && hardware > modules && product > hardware, qPrintable(report));
    QVERIFY(report.contains("libQt6Core"));
    // The line feed before the first title matters. Without it the text would also be found inside
    // "QMZ Data at exception:", which has to be there.
    for (const char *title : {"\nData at exception:", "SQL Data at exception:", "SQL Data Directory:",
                              "LQZ Data at exception", "GKJ Data at exception"})
        QVERIFY2(!report.contains(QString::fromLatin1(title)), title);
    UnregisterReportSections();
    QVERIFY(!ExceptionReporter::reportText("E", "m").contains("QMZ Data at exception"));
}

void tst_madPlugin::connectionSectionNamesOnlyThePath()
{
    SetReportTextSources([] { return QStringLiteral("/data/one.qmz"); }, {});
    QCOMPARE(ReportSectionText("SQL*DATA"), QStringLiteral("Data Directories: \r\n/data/one.qmz\r\n\r\n\r\n"));
}

// Sets no text sources itself. The expected texts have no company part, which holds because the
// tests that run before it leave the company source empty.
void tst_madPlugin::registryNamesAreRead()
{
    TempHomeFixture home;
    RegistryStore reg;
    reg.writeString("Software\\Brix\\Quillmark\\version2.0", "UserName", "ann");
    // Blanks alone count as an empty name, so the search goes on to version12.0, whose name is
    // trimmed. The one under version11.0 is never reached.
    reg.writeString("Software\\Brix\\Mintora\\version14.0", "UserName", "  ");
    reg.writeString("Software\\Brix\\Mintora\\version12.0", "UserName", " bob ");
    reg.writeString("Software\\Brix\\Mintora\\version11.0", "UserName", "carl");
    QCOMPARE(ReportSectionText("SQL*USER-QMZ"), QStringLiteral("Login to database as: \r\nann%%"));
    // Newest version first; an empty name goes on to the next, a found one ends the search.
    QCOMPARE(ReportSectionText("SQL*PARM"), QStringLiteral("Login to database as: \r\n%%%%bob%%%%"));
}

void tst_madPlugin::exceptionInHandlerWritesSectionsInOrder()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("bugreport.txt");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // main() looks for this variable. Without it the child would run the whole test program again,
    // including this test.
    env.insert("QM_CRASH_CHILD", "1");
    env.insert("QM_REPORT_FILE", file);
    // Points the child's home and configuration folders into the temporary folder, away from those
    // of the user running the tests.
    env.insert("HOME", dir.path());
    env.insert("XDG_CONFIG_HOME", dir.filePath(".config"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(20000));
    QCOMPARE(child.exitCode(), int(ReportingApplication::kExitAfterException));

    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString report = QString::fromUtf8(f.readAll());
    QStringList order;
    // The offsets are padded with zeros so that sorting them as text gives their numeric order:
    // 950 and 1200 become 00000950 and 00001200, while unpadded 950 would sort after 1200.
    for (const QString &heading : {QStringLiteral("exception message  : boom in a handler"), QStringLiteral("\nmodules:\n"),
                                   QStringLiteral("\nhardware:\n"), QStringLiteral("\nQMZ Data at exception:\n")})
        order << QString::number(report.indexOf(heading)).rightJustified(8, '0');
    QVERIFY2(!order.contains(QStringLiteral("-0000001")) && std::is_sorted(order.begin(), order.end()),
             qPrintable(report));
    // The child shares no memory with this process, but the same text and seed give the same
    // digits, so the expected value can be computed here.
    const QString company = ScrambleReportText(QStringLiteral("Ann's Shop\r\nAnn"), kReportSeed);
    QVERIFY(report.contains("Login to database as: \r\n%%" + company));
    // The data file's path is only in the sections left out of shipped reports.
    QVERIFY(!report.contains("mine.qmz"));
    QVERIFY(!report.contains("Ann's Shop"));
    // The report may be readable by its owner but not by the group or by others.
    QCOMPARE(f.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
}

// Written out instead of QTEST_MAIN because the child needs a different application object. The
// check comes first, since a process can have only one such object at a time.
int main(int argc, char **argv)
{
    if (!qgetenv("QM_CRASH_CHILD").isEmpty())
        return crashChild(argc, argv);
    QApplication app(argc, argv);
    tst_madPlugin t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_madPlugin.moc"
