/*
 * Drives WelcomeStart and checks which database it opens, whether it runs File > New and which
 * message it shows. Most cases replace the dialog with a lambda that returns a chosen result, and
 * host() supplies callbacks that only record calls. Message boxes go to a scripted presenter, so
 * questions can be counted and answered in advance. The last two tests use the real dialog
 * switched off and the built program in a process of its own.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/DataFileFixture.h"
#include "platform/ini/IniFile.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestStartFiles.h"
#include "common/ProductFolders.h"
#include "app/dialogs/qmbFileNew.h"
#include "app/dialogs/qmbWelcomeModel.h"
#include "app/dialogs/qmbWelcomeStart.h"

// The deferred start acting on the four welcome results, on a temporary home with its own data
// files folder and a program folder holding the templates.
class tst_welcomeStart : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void results_data();
    void results();
    void forcedDemoAsksBeforeReplacingChangesAndIsWritable();
    void realDialogSwitchedOffOpensLastFile();
    void exitRequestWhileTheDialogShows();

private:
    QStringList m_opened;
    int m_newRuns = 0;
    TWelcomeStartHost host();
    static QString marker(const QString &file);
    static void setMarker(const QString &file, const QString &text);

    TempHomeFixture *m_home = nullptr;
    ProgramFolderFixture *m_program = nullptr;
    QTemporaryDir *m_files = nullptr;
    ScriptedMessageBoxPresenter *m_boxes = nullptr;
};

void tst_welcomeStart::init()
{
    m_home = new TempHomeFixture;
    // The config folder is made here because the NoDataFolder row skips EnsureProductFolders() and
    // still expects a settings file afterwards.
    QDir().mkpath(m_home->configHome());
    m_program = new ProgramFolderFixture({"qmz.qmd", "qmz.qmv"});
    m_files = new QTemporaryDir;
    m_boxes = new ScriptedMessageBoxPresenter;
    // One test object serves all rows, so the records must be emptied for each.
    m_opened.clear();
    m_newRuns = 0;
    QVERIFY(m_program->isValid());
}

void tst_welcomeStart::cleanup()
{
    // Reverse order of creation, so the home outlives everything set up after it.
    delete m_boxes;
    delete m_files;
    delete m_program;
    delete m_home;
}

TWelcomeStartHost tst_welcomeStart::host()
{
    TWelcomeStartHost h;
    // Only the path is noted and no database is opened, so m_opened shows order and number of
    // calls.
    h.openDatabase = [this](const QString &path) { m_opened << path; };
    h.fileNew = [this] { ++m_newRuns; };
    return h;
}

QString tst_welcomeStart::marker(const QString &file)
{
    // Without such a row the value is empty, which is how a freshly made demo is told from a
    // changed one.
    return ValueOnDataFile(file, "select sCompanyName from dbQmCompany where iCode = 4242").toString();
}

void tst_welcomeStart::setMarker(const QString &file, const QString &text)
{
    // Writing to the database is also what turns the demo into a changed one for the later starts.
    ExecOnDataFile(file, "insert or replace into dbQmCompany (iCode, sCompanyName) values (4242, ?)", {text});
}

// Setups: what exists before the start.
enum Setup {
    // The values are single bits, so a row can combine them: ChosenFile | LastPath is 3, and
    // results() tests each bit by itself.
    Plain = 0,
    ChosenFile = 1,      // the dialog returns an existing file
    LastPath = 2,        // [Database] LastPath names an existing file
    DemoFile = 4,        // demo.qmz exists
    NoSample = 8,        // the program folder lacks qmz.qmv
    DemoIsFolder = 16,   // a folder stands where demo.qmz goes
    NoDataFolder = 32,   // the documents folder is missing, so the data-files folder cannot be made
    VanishedFile = 64,   // the dialog returns a file that is gone
};

void tst_welcomeStart::results_data()
{
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("setup");
    QTest::addColumn<QString>("opened");   // "chosen", "last", "demo" or empty
    QTest::addColumn<int>("newRuns");
    QTest::addColumn<QString>("message");

    // Everything that could be opened exists and force is set, yet a cancel must use none of it.
    QTest::newRow("0 cancel opens nothing") << 0 << true << (ChosenFile | LastPath | DemoFile) << "" << 0 << "";
    QTest::newRow("1 runs File > New") << 1 << true << (ChosenFile | DemoFile) << "" << 1 << "";
    QTest::newRow("2 opens the chosen file") << 2 << false << (ChosenFile | LastPath) << "chosen" << 0 << "";
    // int() is needed for a single flag: the column holds int, and while two flags joined by | are
    // already int, one alone keeps the enum type and would not match the column.
    QTest::newRow("2 without a file opens the last one") << 2 << false << int(LastPath) << "last" << 0 << "";
    QTest::newRow("2 without any file opens nothing") << 2 << false << int(Plain) << "" << 0 << "";
    // A last file exists here, but it stands in only for an empty path, not for a chosen path that
    // has vanished.
    QTest::newRow("2 with a vanished file opens nothing") << 2 << false << (VanishedFile | LastPath) << "" << 0 << "";
    QTest::newRow("3 opens the demo") << 3 << false << int(DemoFile) << "demo" << 0 << "";
    QTest::newRow("3 without a demo opens nothing") << 3 << false << int(Plain) << "" << 0 << "";
    QTest::newRow("3 forced makes the demo") << 3 << true << int(Plain) << "demo" << 0 << "";
    // The existing demo is not opened as a substitute when making a new one fails.
    QTest::newRow("3 forced without sample template")
        << 3 << true << (DemoFile | NoSample) << "" << 0
        << "The Database (Sample) Template \"qmv.qmd\" does not exist. Cannot create sample database";
    QTest::newRow("3 forced without data folder")
        << 3 << true << int(NoDataFolder) << "" << 0 << "Please enter valid Directory Name";
    // %1 stays open because data functions run before init(), when the temporary home with the
    // demo path does not exist yet. results() fills it in.
    QTest::newRow("3 forced onto a folder") << 3 << true << int(DemoIsFolder) << "" << 0
        << "Database Setup Issue: The directory or file %1 is read only or you do not have rights to access this directory.";
}

void tst_welcomeStart::results()
{
    QFETCH(int, result);
    QFETCH(bool, force);
    QFETCH(int, setup);
    QFETCH(QString, opened);
    QFETCH(int, newRuns);
    QFETCH(QString, message);

    if (!(setup & NoDataFolder))
        EnsureProductFolders();
    const QString chosen = m_files->filePath("chosen.qmz");
    const QString last = m_files->filePath("last.qmz");
    if (setup & ChosenFile)
        QVERIFY(QFile::copy(BuiltTemplate("qmz.qmd"), chosen));
    // The path must be saved to the settings file before the start, which reads it from there.
    if (setup & LastPath) {
        QVERIFY(QFile::copy(BuiltTemplate("qmz.qmd"), last));
        IniFile ini(SettingsIniPath());
        ini.writeString("Database", "LastPath", last);
        QVERIFY(ini.save());
    }
    if (setup & DemoFile)
        QVERIFY(QFile::copy(BuiltTemplate("qmz.qmd"), DemoDatabasePath()));
    if (setup & NoSample)
        QVERIFY(QFile::remove(m_program->filePath("qmz.qmv")));
    // Makes a folder named like the demo file itself, so the file cannot be put in place.
    if (setup & DemoIsFolder)
        QVERIFY(QDir().mkpath(DemoDatabasePath()));

    const QString given = "/from/command line.qmz";
    QString seen;
    // The lambda stands in for the dialog: it gets the command-line path in sOpen, then overwrites
    // it and bNew as a user's choices would. In the row "2 without a file" sOpen comes back empty,
    // and the last path is used.
    const int got = WelcomeStart(given, host(), [&](QString &sOpen, bool &bNew) {
        seen = sOpen;
        sOpen = (setup & ChosenFile) ? chosen : (setup & VanishedFile) ? m_files->filePath("gone.qmz") : QString();
        bNew = force;
        return result;
    });
    QCOMPARE(got, result);
    QCOMPARE(seen, given);
    // Holds for all rows, including those where the setup wrote no settings.
    QVERIFY(QFile::exists(SettingsIniPath()));

    QStringList expected;
    if (opened == "chosen")
        expected << chosen;
    else if (opened == "last")
        expected << last;
    else if (opened == "demo")
        expected << DemoDatabasePath();
    // Comparing the whole list also catches a file opened twice or an extra one.
    QCOMPARE(m_opened, expected);
    QCOMPARE(m_newRuns, newRuns);
    if (message.isEmpty()) {
        QCOMPARE(m_boxes->count(), 0);
    } else {
        QCOMPARE(m_boxes->count(), 1);
        // Only the row with %1 gets the path; calling arg() on a text without a placeholder would
        // print a warning.
        QCOMPARE(m_boxes->last().text, message.contains("%1") ? message.arg(DemoDatabasePath()) : message);
        QCOMPARE(m_boxes->last().title, QString());
    }
}

// Five starts in a row on the same demo file, each depending on the state the one before left. The
// counts below add up over them, so a start inserted in between shifts the later numbers.
void tst_welcomeStart::forcedDemoAsksBeforeReplacingChangesAndIsWritable()
{
    EnsureProductFolders();
    // A read-only sample template still gives a writable demo file.
    QFile::setPermissions(m_program->filePath("qmz.qmv"), QFile::ReadOwner | QFile::ReadGroup);
    // Acts as a dialog that returns 3, the demo, with a new database forced.
    auto forced = [](QString &, bool &bNew) {
        bNew = true;
        return 3;
    };
    WelcomeStart(QString(), host(), forced);
    const QString demo = DemoDatabasePath();
    QCOMPARE(m_opened, QStringList{demo});
    // The template's read-only permission must not carry over, or the marker could not be written
    // next.
    QVERIFY(QFile::permissions(demo) & QFile::WriteOwner);
    setMarker(demo, "my changes");
    QCOMPARE(marker(demo), QString("my changes"));

    // A changed demo is replaced only after a Yes; the default No keeps the changes and opens it.
    m_boxes->clear();
    WelcomeStart(QString(), host(), forced);
    QCOMPARE(marker(demo), QString("my changes"));
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, QString("The demo database holds changes made since it was created. "
                                           "Replace it with a new demo database and lose these changes?"));
    QCOMPARE(m_boxes->last().buttons, TMsgDlgButtons(mbYes | mbNo));
    QCOMPARE(m_boxes->last().defaultResult, int(mrNo));
    // Queued before the start, because the question is answered while WelcomeStart runs.
    m_boxes->queueAnswer(mrYes);
    WelcomeStart(QString(), host(), forced);
    // The marker is gone, so the file really was made anew.
    QCOMPARE(marker(demo), QString());
    // Counted since the clear() above: one question answered by the default, one by Yes.
    QCOMPARE(m_boxes->count(), 2);
    // An unchanged demo is made anew without a question.
    WelcomeStart(QString(), host(), forced);
    QCOMPARE(m_boxes->count(), 2);
    // Without force the changes stay.
    setMarker(demo, "kept");
    WelcomeStart(QString(), host(), [](QString &, bool &bNew) {
        bNew = false;
        return 3;
    });
    QCOMPARE(marker(demo), QString("kept"));
    QCOMPARE(m_boxes->count(), 2);
    // One opening for each start: the first, the kept one, the replaced one, the unasked one and
    // the unforced one.
    QCOMPARE(m_opened.size(), 5);
    // No temporary file is left beside it.
    QCOMPARE(QDir(QFileInfo(demo).absolutePath()).entryList(QDir::Files), QStringList{"demo.qmz"});
}

void tst_welcomeStart::realDialogSwitchedOffOpensLastFile()
{
    EnsureProductFolders();
    // Comes before the settings are loaded below, so that saving them does not work from an
    // earlier state.
    QVERIFY(SwitchOffWelcomeDialog());
    const QString last = m_files->filePath("last.qmz");
    QVERIFY(QFile::copy(BuiltTemplate("qmz.qmd"), last));
    IniFile ini(SettingsIniPath());
    ini.writeString("Database", "LastPath", last);
    QVERIFY(ini.save());

    // Called without a dialog function, so the real one is used. Switched off, it yields 2 with no
    // path, and the last file opens.
    QCOMPARE(WelcomeStart(QString(), host()), 2);
    QCOMPARE(m_opened, QStringList{last});

    // Started with a file: that one opens instead.
    const QString named = m_files->filePath("named.qmz");
    QVERIFY(QFile::copy(BuiltTemplate("qmz.qmd"), named));
    m_opened.clear();
    // LastPath is still set here, so this shows that the named file wins over it.
    QCOMPARE(WelcomeStart(named, host()), 2);
    QCOMPARE(m_opened, QStringList{named});
}

void tst_welcomeStart::exitRequestWhileTheDialogShows()
{
    // The program itself, on a fresh home: the welcome dialog waits for an answer when the exit
    // request (here SIGTERM) comes; the program ends in order and keeps the dialog's choices.
    const QString program = QStringLiteral(QM_TEMPLATE_DIR "/qmz");
    // The path is fixed at build time, so a test built without the program skips instead of
    // failing.
    if (!QFileInfo(program).isExecutable())
        QSKIP("the program is not built");
    // If a check below fails early, the destructor kills the child, so none is left running.
    QProcess qmz;
    // Starts from this process's current environment, so variables set here reach the child.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Lets the dialog run on a machine without a display.
    env.insert("QT_QPA_PLATFORM", "offscreen");
    qmz.setProcessEnvironment(env);
    qmz.start(program, {});
    QVERIFY(qmz.waitForStarted());
    // Waits for either sign of life, up to 15 seconds. The model file is included so that a dialog
    // that ended too early stops the wait and fails the check below at once.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(TWelcomeModel::FileName()) || QFileInfo::exists(m_home->runtimeDir() + "/TQMMain"), 15000);
    QTest::qWait(500);
    QVERIFY(!QFileInfo::exists(TWelcomeModel::FileName()));   // the dialog is still open
    qmz.terminate();
    QVERIFY(qmz.waitForFinished(15000));
    // A process that died from the signal itself would report CrashExit; a normal exit with code 0
    // means the request was handled.
    QCOMPARE(qmz.exitStatus(), QProcess::NormalExit);
    QCOMPARE(qmz.exitCode(), 0);
    // The file was absent just before the request, so it was written on the way out.
    QVERIFY(QFileInfo::exists(TWelcomeModel::FileName()));
}

QTEST_MAIN(tst_welcomeStart)
#include "tst_welcomeStart.moc"
