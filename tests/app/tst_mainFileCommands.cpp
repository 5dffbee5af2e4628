// The main window's file commands with no window around: what they report of the file (opened,
// failed, closed) and what a close stores of the lists.
#include "app/qmbMainFile.h"
#include "app/data/QmDatabase.h"
#include "app/qmbMessageQueue.h"
#include "common/ProductFolders.h"
#include "platform/ini/IniFile.h"
#include "tests/support/DataFileFixture.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestStartFiles.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Checks TMainFileCommands against real data files in a temporary folder. init() builds a fresh
// set of objects for each test and cleanup() takes it down, so no open file or stored setting
// passes from one data row to the next. The tests write their files with dataFile(), call a
// command, then look at its signals, the connection and the stored values.
class tst_mainFileCommands : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void openReportsTheFile_data();
    void openReportsTheFile();
    void forwardedTextOpensItsFile_data();
    void forwardedTextOpensItsFile();
    void closeStoresTheCurrentRows();
    void startOpensTheCommandLineElseTheLastFile_data();
    void startOpensTheCommandLineElseTheLastFile();

private:
    QString dataFile(const QString &name, qint64 projects = 2);

    TempHomeFixture *m_home = nullptr;
    ScriptedMessageBoxPresenter *m_boxes = nullptr;
    QTemporaryDir *m_dir = nullptr;
    QmDatabase *m_db = nullptr;
    TMessageQueue *m_queue = nullptr;
    TMainFileCommands *m_files = nullptr;
    // Project code first, task code second: what the commands object gets when it asks for the
    // current rows.
    std::pair<qint64, qint64> m_current{0, 0};
};

void tst_mainFileCommands::init()
{
    m_home = new TempHomeFixture;
    EnsureProductFolders();
    m_boxes = new ScriptedMessageBoxPresenter;
    m_dir = new QTemporaryDir;
    m_db = new QmDatabase;
    m_queue = new TMessageQueue;
    m_current = {0, 0};
    // Built last because it takes the database and the queue by reference. The lambda reads
    // m_current when called, so a test can change the rows after this point.
    m_files = new TMainFileCommands(*m_db, *m_queue, nullptr, [this] { return m_current; });
}

// Deletes in the reverse order of init(): m_files goes before the queue and the database it was
// given references to.
void tst_mainFileCommands::cleanup()
{
    delete m_files;
    delete m_queue;
    delete m_db;
    delete m_dir;
    delete m_boxes;
    delete m_home;
}

// Writes a data file into the test's folder and returns its path, or an empty string if the copy
// fails, which callers check. Project n gets the task with code n * 10, so the default of 2 gives
// P1 with task 10 and P2 with task 20.
QString tst_mainFileCommands::dataFile(const QString &name, qint64 projects)
{
    const QString file = m_dir->filePath(name);
    if (!CopyEmptyDataFile(file))
        return QString();
    for (qint64 code = 1; code <= projects; ++code) {
        ExecOnDataFile(file, "insert into dbQmProjects (iCode, sProjectName) values (?, ?)",
                       {code, QStringLiteral("P%1").arg(code)});
        ExecOnDataFile(file, "insert into dbQmTasks (iCode, iLinkToProjectCode, sTaskName) values (?, ?, ?)",
                       {code * 10, code, QStringLiteral("T%1").arg(code)});
    }
    return file;
}

void tst_mainFileCommands::openReportsTheFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("opened");
    QTest::addColumn<int>("failed");
    // Tells which path must be connected after the second open: the first file's or the new one's.
    QTest::addColumn<bool>("firstStaysOpen");
    QTest::newRow("a data file") << "data" << 1 << 0 << false;
    QTest::newRow("not a data file") << "junk" << 0 << 1 << true;
    QTest::newRow("a folder") << "folder" << 0 << 1 << true;
    // Nothing to report: whatever is open stays and the window has nothing to show anew.
    QTest::newRow("no such file") << "missing" << 0 << 0 << true;
}

void tst_mainFileCommands::openReportsTheFile()
{
    QFETCH(QString, kind);
    QFETCH(int, opened);
    QFETCH(int, failed);
    QFETCH(bool, firstStaysOpen);
    const QString first = dataFile("first.qmz");
    QVERIFY(!first.isEmpty());
    m_files->OpenDatabase(first);
    QVERIFY(m_db->isConnected());

    // For the "missing" row nothing is created here, so the path names no file.
    QString path = m_dir->filePath("second.qmz");
    if (kind == "data") {
        QVERIFY(!dataFile("second.qmz").isEmpty());
    } else if (kind == "junk") {
        QFile junk(path);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a database");
    } else if (kind == "folder") {
        QVERIFY(QDir(m_dir->path()).mkdir("second.qmz"));
    }
    // The spies start after the first file is open, so they count only the second open.
    QSignalSpy openedSpy(m_files, &TMainFileCommands::opened);
    QSignalSpy failedSpy(m_files, &TMainFileCommands::openFailed);
    m_files->OpenDatabase(path);
    QCOMPARE(openedSpy.count(), opened);
    QCOMPARE(failedSpy.count(), failed);
    QVERIFY(m_db->isConnected());
    QCOMPARE(m_db->databasePath(), firstStaysOpen ? first : path);
}

void tst_mainFileCommands::forwardedTextOpensItsFile_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("opens");
    QTest::newRow("the path") << "" << true;
    // The NUL is added as a QChar because inside a plain literal it would end the text, and "rest"
    // would be lost.
    QTest::newRow("the path, a NUL and more") << QString(QChar(0)) + "rest" << true;
    QTest::newRow("one character") << "x" << false;
    QTest::newRow("nothing before a NUL") << QString(QChar(0)) + "rest" << false;
}

void tst_mainFileCommands::forwardedTextOpensItsFile()
{
    QFETCH(QString, suffix);
    QFETCH(bool, opens);
    const QString file = dataFile("sent.qmz");
    QVERIFY(!file.isEmpty());
    QSignalSpy openedSpy(m_files, &TMainFileCommands::opened);
    // In the rows that must not open, the suffix is sent alone: "x", or a NUL with "rest" behind
    // it and no path in front.
    m_files->openForwarded(opens ? file + suffix : suffix);
    QCOMPARE(openedSpy.count(), opens ? 1 : 0);
    QCOMPARE(m_db->isConnected(), opens);
    // Refused text is dropped silently: no message box in any row.
    QCOMPARE(m_boxes->count(), 0);
}

void tst_mainFileCommands::closeStoresTheCurrentRows()
{
    const QString file = dataFile("rows.qmz");
    QVERIFY(!file.isEmpty());
    m_files->OpenDatabase(file);
    QVERIFY(m_db->isConnected());
    // Set after the open and before the close, which asks for the rows. The second project and its
    // task are used so that a default of the first row would not pass.
    m_current = {2, 20};
    QSignalSpy closedSpy(m_files, &TMainFileCommands::closed);
    m_files->mnuFileCloseClick();
    QCOMPARE(closedSpy.count(), 1);
    QVERIFY(!m_db->isConnected());
    // Read from the file itself once the connection is closed, so the values must have been
    // written to disk.
    QCOMPARE(ValueOnDataFile(file, "select iProjectID from dbQmCompany").toLongLong(), 2);
    QCOMPARE(ValueOnDataFile(file, "select iTaskID from dbQmCompany").toLongLong(), 20);
    // The next open starts from the stored project.
    m_files->OpenDatabase(file);
    QCOMPARE(m_db->companyProjectId(), 2);
}

void tst_mainFileCommands::startOpensTheCommandLineElseTheLastFile_data()
{
    QTest::addColumn<bool>("commandLine");
    QTest::addColumn<bool>("lastPath");
    // Name of the file expected to be open, or empty when the start must leave the database
    // unconnected.
    QTest::addColumn<QString>("opened");
    QTest::newRow("command line and last file") << true << true << "named.qmz";
    QTest::newRow("command line only") << true << false << "named.qmz";
    QTest::newRow("last file only") << false << true << "last.qmz";
    QTest::newRow("neither") << false << false << "";
}

void tst_mainFileCommands::startOpensTheCommandLineElseTheLastFile()
{
    QFETCH(bool, commandLine);
    QFETCH(bool, lastPath);
    QFETCH(QString, opened);
    const QString named = dataFile("named.qmz");
    const QString last = dataFile("last.qmz");
    QVERIFY(!named.isEmpty() && !last.isEmpty());
    IniFile ini(SettingsIniPath());
    // Without a last file the key is still written, with an empty value.
    ini.writeString("Database", "LastPath", lastPath ? last : QString());
    // Saved before openAtStart(), which can find the path only in the stored settings.
    QVERIFY(ini.save());
    m_files->openAtStart(commandLine ? named : QString());
    QCOMPARE(m_db->isConnected(), !opened.isEmpty());
    if (!opened.isEmpty())
        QCOMPARE(m_db->databasePath(), m_dir->filePath(opened));
}

QTEST_MAIN(tst_mainFileCommands)
#include "tst_mainFileCommands.moc"
