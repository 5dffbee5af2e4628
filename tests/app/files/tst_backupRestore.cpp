/*
 * Drives the backup and restore dialogs against a real SQLite data file and checks the message
 * boxes, the folders and the database afterwards. A Fixture supplies a private home, a clock set
 * to 13 April 2021, scripted message boxes and an open data file. A test fills in the dialog's
 * fields, clicks its button and reads what was recorded. The dialogs get the database and a reopen
 * callback; the callback notes each path, so a test can tell that the connection was closed and
 * the same file opened again. Answers to prompts have to be prepared before the click, since the
 * click returns only when the dialog's work is done.
 */
#include "app/data/QmDatabase.h"
#include "common/ProductFolders.h"
#include "app/files/RecentList.h"
#include "app/files/gkxFileBackup2.h"
#include "app/files/gkxFileBackupExists.h"
#include "app/files/gkxFileRestore2.h"
#include "app/files/ZipArchive.h"
#include "platform/files/FileNameBytes.h"
#include "platform/ini/IniFile.h"
#include "platform/widgets/RecentEntriesEdit.h"
#include "tests/support/DataFileFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempHome.h"
#include "tests/app/files/ZipFixture.h"
#include "tests/support/FileFixture.h"

#include <QApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileSystemModel>
#include <QListView>
#include <QTreeView>
#include <sys/stat.h>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// The entry's bytes as the zip tool of the system reads them.
QByteArray unzipped(const QString &archive, const QString &entry)
{
    // A separate program reads the archive, so a mistake shared by the project's own writer and
    // reader cannot hide.
    QProcess unzip;
    // With -p the tool writes the bare content of the entry to standard output, without file names
    // or messages around it.
    unzip.start("unzip", {"-p", archive, entry});
    unzip.waitForFinished(60000);
    return unzip.readAllStandardOutput();
}

// Answers the "File Already Exists" prompts in turn: a suffix, or a null text for Cancel.
class PromptAnswerer : public QObject
{
public:
    explicit PromptAnswerer(QList<QString> answers) : m_answers(std::move(answers))
    {
        // The prompt is modal and the click that opens it does not return until it closes. A timer
        // still fires inside the prompt's own event loop, so the answer can be given from there.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *prompt = qobject_cast<TgkjFileBackupExists *>(QApplication::activeModalWidget());
            // Nothing happens while no such prompt is active or once the answers are used up. A
            // prompt more than the test expects therefore stays open and is not closed by a
            // made-up answer.
            if (!prompt || m_answers.isEmpty())
                return;
            shown << prompt->Memo1->toPlainText();
            const QString answer = m_answers.takeFirst();
            // Null and empty are different answers: QString() presses Cancel, while "" presses OK
            // with an empty suffix.
            if (answer.isNull()) {
                prompt->btnCancel->click();
                return;
            }
            prompt->edtSuffix->setText(answer);
            prompt->btnOK->click();
        });
        m_timer.start(5);
    }
    QStringList shown;

private:
    QList<QString> m_answers;
    QTimer m_timer;
};

// The members are built in the order of their declaration, so the temporary home stands before the
// rest, and they are destroyed in reverse, so the database object is gone before its folder is
// removed. The constructor's body runs after all of them exist.
class Fixture
{
public:
    // inDataFolder: the data file lives in the data-files folder of the fixture's home.
    // name: the data file's name as bytes, in a folder of that name below the fixture's folder
    // when given (both need not be text).
    explicit Fixture(bool inDataFolder = false, const QByteArray &name = "test.qmz", const QByteArray &folderName = {})
    {
        // This has to follow the set-up of the temporary home, so that the folders are made there.
        EnsureProductFolders();
        QString folder = inDataFolder ? DataFilesFolder() : dir.path();
        if (!folderName.isEmpty()) {
            folder = FileNameBytes::decode(QFile::encodeName(folder) + '/' + folderName);
            MakeFolders(folder);
        }
        // The path is joined as bytes for the sake of names that are not UTF-8. cleanPath drops a
        // trailing slash first, which keeps this text equal to the path the tests compare with
        // later.
        dataFile = FileNameBytes::decode(FileNameBytes::encode(QDir::cleanPath(folder)) + '/' + name);
        // Made under a plain name, which the test helpers can open, then renamed.
        const QString made = dir.filePath("made.qmz");
        QFile::copy(QStringLiteral(QM_TEMPLATE_DIR "/qmz.qmd"), made);
        // QFile::copy takes over the permissions of the source, so a read-only template would give
        // a data file that cannot be written.
        QFile::setPermissions(made, QFile::ReadOwner | QFile::WriteOwner);
        // This single row is the state that a backup saves. The round trip later tells from the
        // row count whether the restore brought it back.
        ExecOnDataFile(made, "INSERT INTO dbQmProjects (iCode, sProjectName) VALUES (1, 'Kept')");
        ::rename(QFile::encodeName(made).constData(), FileNameBytes::encode(dataFile).constData());
        // The settings go into the fixture's own folder, so what one test remembers as the last
        // path does not reach another test.
        db.setSettingsPath(dir.filePath("qmz.ini"));
        // Without an open data file the checks that follow would mean nothing, so the whole run
        // stops here.
        if (db.openDatabase(dataFile) != QmDatabase::OpenResult::Opened)
            qFatal("the test data file did not open");
        // The path is recorded even when the open fails, so a test needs isConnected as well to
        // know how it ended. The function holds a pointer to this fixture and must not outlive it.
        reopen = [this](const QString &path) {
            reopened << path;
            db.openDatabase(path);
        };
    }
    IniFile ini() const { return IniFile(db.settingsPath()); }

    TempHomeFixture home;
    FakeClockGuard clock{QDateTime(QDate(2021, 4, 13), QTime(10, 0))};
    ScriptedMessageBoxPresenter boxes;
    QTemporaryDir dir;
    QString dataFile;
    QmDatabase db;
    QStringList reopened;
    OpenDatabaseFn reopen;
};

// Runs one backup into folder; returns the dialog's message texts (title or text).
bool backUp(Fixture &f, const QString &folder)
{
    TgkxFileBackup2A form(f.db, f.reopen);
    form.show();
    form.edtFilename->setText(folder);
    form.btnBackup->click();
    // True when the dialog closed itself. That happens after a written archive and also after a
    // full disk; a refused folder or a cancelled prompt leaves it open.
    return !form.isVisible();
}

// Some messages arrive as the box's title and others as its text. Joining the two lets a test look
// for the wording without knowing which one carries it; a comparison for equality also shows that
// the other is empty.
QString lastBoxText(const ScriptedMessageBoxPresenter &boxes)
{
    return boxes.last().title + boxes.last().text;
}

} // namespace

class tst_backupRestore : public QObject
{
    Q_OBJECT
private slots:
    void archiveName_data();
    void archiveName();
    void suffixValidity_data();
    void suffixValidity();
    void recentListRules();
    void backupWritesDatedArchive_data();
    void backupWritesDatedArchive();
    void sameDaySecondBackup_data();
    void sameDaySecondBackup();
    void suffixNamingAnExistingArchiveAsksAgain();
    void invalidSuffixIsRefusedByPrompt();
    void refusedFolder_data();
    void refusedFolder();
    void diskFullKeepsOldArchiveAndReopens();
    void backupRollsBackHotJournal();
    void roundTripIntoDataFolder();
    void everyNameBacksUpAndRestores_data();
    void everyNameBacksUpAndRestores();
    void overwriteNoKeepsOldFile();
    void restoreRefusals_data();
    void restoreRefusals();
    void hostileArchiveWritesNothing_data();
    void hostileArchiveWritesNothing();
    void maskPicksDataFilesOrEverything_data();
    void maskPicksDataFilesOrEverything();
    void notADataFileIsNotRestored_data();
    void notADataFileIsNotRestored();
    void damagedArchiveReportedAndReopened();
    void journalBesideTargetIsRemoved_data();
    void journalBesideTargetIsRemoved();
    void backupKeys();
    void restoreKeys();
    void viewsNeverReadTheFilesTheyList_data();
    void viewsNeverReadTheFilesTheyList();
    void screenshots();
};

void tst_backupRestore::archiveName_data()
{
    QTest::addColumn<QString>("directory");
    QTest::addColumn<QString>("dataFile");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no slash") << "/backup" << "/data/demo.qmz" << "" << "/backup/demo04-13-2021.zip";
    QTest::newRow("one slash") << "/backup/" << "/data/demo.qmz" << "" << "/backup/demo04-13-2021.zip";
    // However many slashes end the directory, one stands before the name.
    QTest::newRow("two slashes") << "/backup//" << "/data/demo.qmz" << "" << "/backup/demo04-13-2021.zip";
    QTest::newRow("suffix") << "/backup" << "/data/demo.qmz" << "b" << "/backup/demo04-13-2021b.zip";
    // Only the last extension is cut off, so my.old.qmz keeps my.old and the date follows
    // directly.
    QTest::newRow("dotted name") << "/b" << "/data/my.old.qmz" << "" << "/b/my.old04-13-2021.zip";
    // The suffix follows the year with nothing between them: 2021 and 2 give 20212.
    QTest::newRow("no extension") << "/b" << "/data/demo" << "2" << "/b/demo04-13-20212.zip";
}

void tst_backupRestore::archiveName()
{
    QFETCH(QString, directory);
    QFETCH(QString, dataFile);
    QFETCH(QString, suffix);
    QFETCH(QString, expected);
    QCOMPARE(BackupArchiveName(directory, dataFile, QDate(2021, 4, 13), suffix), expected);
}

void tst_backupRestore::suffixValidity_data()
{
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<bool>("valid");
    // An empty suffix has to be valid, as it is how the user agrees to replace the existing
    // archive.
    QTest::newRow("empty") << "" << true;
    QTest::newRow("letter") << "b" << true;
    QTest::newRow("words") << "_before upgrade-2" << true;
    // A slash would move the archive to another folder, because the suffix becomes part of the
    // path.
    QTest::newRow("slash") << "b/../../x" << false;
    QTest::newRow("backslash") << "b\\x" << false;
    QTest::newRow("colon") << "b:" << false;
    QTest::newRow("star") << "*" << false;
    QTest::newRow("quote") << "\"" << false;
    QTest::newRow("pipe") << "a|b" << false;
    QTest::newRow("newline") << "a\nb" << false;
}

void tst_backupRestore::suffixValidity()
{
    QFETCH(QString, suffix);
    QFETCH(bool, valid);
    QCOMPARE(IsValidBackupSuffix(suffix), valid);
}

void tst_backupRestore::recentListRules()
{
    QStringList items;
    for (int i = 0; i < 16; ++i)
        items << QString("/dir%1/").arg(i);
    // An entry already in the list moves to the front instead of appearing twice, and the others
    // keep their order behind it.
    QCOMPARE(PushRecent(items, "/dir5/").mid(0, 2), (QStringList{"/dir5/", "/dir0/"}));
    QCOMPARE(PushRecent(items, "/DIR5/").constFirst(), QString("/DIR5/"));   // compared with case
    QCOMPARE(PushRecent(items, "").size(), 16);

    QTemporaryDir dir;
    IniFile ini(dir.filePath("x.ini"));
    // The new entry and the old sixteen make seventeen candidates for sixteen places. /dir15/
    // drops out, which leaves /dir14/ last.
    SaveRecentList(ini, "edtFilenameBackup", PushRecent(items, "/new/"));
    const QStringList saved = LoadRecentList(ini, "edtFilenameBackup");
    QCOMPARE(saved.size(), 16);
    QCOMPARE(saved.constFirst(), QString("/new/"));
    QCOMPARE(saved.constLast(), QString("/dir14/"));   // the oldest is no longer written
}

void tst_backupRestore::backupWritesDatedArchive_data()
{
    QTest::addColumn<bool>("damaged");
    QTest::newRow("sound file") << false;
    // Damage the open itself never reads: only the check before the archive finds it.
    QTest::newRow("damaged index page") << true;
}

void tst_backupRestore::backupWritesDatedArchive()
{
    QFETCH(bool, damaged);
    Fixture f;
    const QString folder = f.dir.filePath("backup");
    QVERIFY(QDir().mkpath(folder));
    QSignalSpy closed(&f.db, &QmDatabase::disconnected);
    if (damaged) {
        // SQLite counts pages from 1, so page n starts at (n - 1) * page size: root page 5 with
        // pages of 4096 bytes starts at 16384. Page 1 must be left alone, since it holds the file
        // header and damage there would already stop the open.
        const qint64 page = ValueOnDataFile(f.dataFile, "PRAGMA page_size").toLongLong();
        const qint64 root =
            ValueOnDataFile(f.dataFile, "SELECT rootpage FROM sqlite_master WHERE name = 'ixPeriodsSpan'").toLongLong();
        QVERIFY(page > 0 && root > 1);
        QFile file(f.dataFile);
        QVERIFY(file.open(QIODevice::ReadWrite) && file.seek((root - 1) * page));
        QCOMPARE(file.write(QByteArray(600, '\x5A')), 600);
    }

    QVERIFY(backUp(f, folder));   // typed without the trailing slash

    const QString archive = folder + "/test04-13-2021.zip";
    QCOMPARE(FileTree(folder), QStringList{"test04-13-2021.zip"});
    const QString backedUp = "File has been backed up. \rThe filename is \"" + archive + "\"";
    if (damaged) {
        // The archive is written all the same; its box says what it holds, and the reopen that
        // follows refuses the file with the open's own words.
        QCOMPARE(f.boxes.count(), 2);
        QCOMPARE(f.boxes.requests().at(0).text,
                 backedUp + "\r\rThe data file is damaged, and this backup holds the damage too.");
        QVERIFY2(lastBoxText(f.boxes).contains(" is damaged. Nothing was opened."), qPrintable(lastBoxText(f.boxes)));
    } else {
        QCOMPARE(f.boxes.count(), 1);
        QCOMPARE(f.boxes.last().text, backedUp);
    }
    // One close and one reopen belong to each backup: the file is archived while this connection
    // is shut, and the user gets it back afterwards.
    QCOMPARE(closed.count(), 1);
    QCOMPARE(f.reopened, QStringList{f.dataFile});
    QCOMPARE(f.db.isConnected(), !damaged);
    // The archive must hold the data file byte for byte, also when the file is damaged.
    QCOMPARE(unzipped(archive, "test.qmz"), ReadBytes(f.dataFile));
    QCOMPARE(f.ini().readString("backup", "LastPath"), folder);
    QCOMPARE(f.ini().readString("backup", "LastBackupFile"), archive);
    QCOMPARE(LoadRecentList(f.ini(), "edtFilenameBackup"), QStringList{folder});

    // The next dialog starts where this one ended.
    TgkxFileBackup2A again(f.db, f.reopen);
    QCOMPARE(again.edtFilename->text(), folder);
    QCOMPARE(again.edtFilename->items(), QStringList{folder});
}

void tst_backupRestore::sameDaySecondBackup_data()
{
    QTest::addColumn<QString>("answer");   // null: Cancel
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("message");
    QTest::newRow("suffix") << "b" << QStringList{"test04-13-2021.zip", "test04-13-2021b.zip"}
                            << "File has been backed up.";
    QTest::newRow("empty suffix replaces") << "" << QStringList{"test04-13-2021.zip"} << "File has been backed up.";
    QTest::newRow("cancel") << QString() << QStringList{"test04-13-2021.zip"} << "Action canceled. File not backup. ";
}

void tst_backupRestore::sameDaySecondBackup()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, files);
    QFETCH(QString, message);
    Fixture f;
    const QString folder = f.dir.filePath("backup") + "/";
    QVERIFY(QDir().mkpath(folder));
    // Five bytes that are no archive stand in the way, so any write to this file shows at once.
    QVERIFY(WriteBytes(folder + "test04-13-2021.zip", "first"));

    // The answerer has to exist before the click, which does not return while the prompt is
    // waiting.
    PromptAnswerer prompt({answer});
    TgkxFileBackup2A form(f.db, f.reopen);
    form.show();
    form.edtFilename->setText(folder);
    form.btnBackup->click();

    QCOMPARE(prompt.shown, QStringList{"The file \"" + folder + "test04-13-2021.zip\" already exists.\nPlease enter an extension"});
    QCOMPARE(FileTree(folder), files);
    QVERIFY2(lastBoxText(f.boxes).startsWith(message), qPrintable(lastBoxText(f.boxes)));
    // The file is opened again after a cancel too, so giving up does not leave the user without a
    // connection.
    QCOMPARE(f.reopened, QStringList{f.dataFile});
    QVERIFY(f.db.isConnected());
    QCOMPARE(form.isVisible(), answer.isNull());   // a cancel leaves the dialog open
    const QByteArray first = ReadBytes(folder + "test04-13-2021.zip");
    // The first archive keeps its bytes after a cancel (null) and after "b", which names another
    // file. With "" the answer is neither null nor non-empty, so the right side is false and the
    // file must have changed.
    QCOMPARE(first == "first", answer.isNull() || !answer.isEmpty());   // only the empty suffix replaces
}

void tst_backupRestore::suffixNamingAnExistingArchiveAsksAgain()
{
    Fixture f;
    const QString folder = f.dir.filePath("backup") + "/";
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(WriteBytes(folder + "test04-13-2021.zip", "first"));
    QVERIFY(WriteBytes(folder + "test04-13-2021b.zip", "second"));

    // The first answer leads to a name that is taken as well, so the prompt has to come again and
    // name that second file. "c" is free and ends the loop.
    PromptAnswerer prompt({"b", "c"});
    QVERIFY(backUp(f, folder));
    QCOMPARE(prompt.shown.size(), 2);
    QVERIFY(prompt.shown.at(1).contains("test04-13-2021b.zip"));
    QCOMPARE(ReadBytes(folder + "test04-13-2021b.zip"), QByteArray("second"));
    QCOMPARE(unzipped(folder + "test04-13-2021c.zip", "test.qmz"), ReadBytes(f.dataFile));
}

void tst_backupRestore::invalidSuffixIsRefusedByPrompt()
{
    // The presenter takes the complaint about the suffix, so no real message box opens and blocks
    // the test.
    ScriptedMessageBoxPresenter boxes;
    TgkjFileBackupExists prompt("/b/x.zip");
    prompt.show();
    prompt.edtSuffix->setText("../../evil");
    prompt.btnOK->click();
    QVERIFY(prompt.isVisible());
    QCOMPARE(boxes.count(), 1);
    prompt.edtSuffix->setText("2");
    prompt.btnOK->click();
    // The prompt is shown without exec, so its outcome is read from result() once the valid suffix
    // has closed it.
    QCOMPARE(prompt.result(), int(QDialog::Accepted));
}

void tst_backupRestore::refusedFolder_data()
{
    QTest::addColumn<QString>("relative");   // below the fixture's folder unless absolute; "-" for an empty text
    QTest::addColumn<QString>("message");
    const QString invalid = "The directory or path is read-only or invalid. Please select another directory or path.";
    QTest::newRow("empty") << "-" << "Please enter a directory";
    QTest::newRow("missing") << "missing/folder" << invalid;
    // test.qmz is the fixture's own data file, so the path exists but is not a folder.
    QTest::newRow("a file") << "test.qmz" << invalid;
    QTest::newRow("below a file") << "test.qmz/x.zip" << invalid;
    QTest::newRow("read-only file system") << "/proc" << invalid;   // read-only even for root
}

void tst_backupRestore::refusedFolder()
{
    QFETCH(QString, relative);
    QFETCH(QString, message);
    Fixture f;
    QSignalSpy closed(&f.db, &QmDatabase::disconnected);
    const QStringList before = FileTree(f.dir.path());
    TgkxFileBackup2A form(f.db, f.reopen);
    form.show();
    // The dash stands for an empty box, because an empty relative name would give the fixture's
    // folder, which is a valid choice.
    form.edtFilename->setText(relative == "-"            ? QString()
                              : relative.startsWith('/') ? relative
                                                         : f.dir.filePath(relative));
    form.btnBackup->click();
    QCOMPARE(lastBoxText(f.boxes), message);
    QCOMPARE(closed.count(), 0);   // refused before the connection closes
    QVERIFY(f.db.isConnected());
    QVERIFY(form.isVisible());
    // An unchanged listing also shows that trying whether a folder can be written leaves nothing
    // behind.
    QCOMPARE(FileTree(f.dir.path()), before);
}

void tst_backupRestore::diskFullKeepsOldArchiveAndReopens()
{
    Fixture f;
    // Enough data that the archive outgrows the limit below.
    f.db.closeConnection();
    ExecOnDataFile(f.dataFile, "CREATE TABLE filler (b BLOB)");
    // Random bytes do not compress, so these 600000 keep the archive above the limit of 262144
    // bytes used below.
    ExecOnDataFile(f.dataFile, "INSERT INTO filler VALUES (randomblob(600000))");
    QVERIFY(f.db.openDatabase(f.dataFile) == QmDatabase::OpenResult::Opened);
    const QByteArray data = ReadBytes(f.dataFile);
    const QString folder = f.dir.filePath("backup") + "/";
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(WriteBytes(folder + "test04-13-2021.zip", "the older archive"));

    PromptAnswerer prompt({""});   // replace it
    {
        // The limit also holds while the dialog opens the data file again. That file is already
        // larger than the limit, and opening it must work all the same.
        FileSizeLimit full(256 * 1024);
        QVERIFY(backUp(f, folder));
    }
    QCOMPARE(f.boxes.last().title, QString("Your diskette is full. Please use an empty diskette and try again"));
    QCOMPARE(ReadBytes(folder + "test04-13-2021.zip"), QByteArray("the older archive"));
    QCOMPARE(FileTree(folder), QStringList{"test04-13-2021.zip"});
    // The failed backup must leave the source untouched as well as the old archive.
    QCOMPARE(ReadBytes(f.dataFile), data);
    QCOMPARE(f.reopened, QStringList{f.dataFile});
    QVERIFY(f.db.isConnected());
}

void tst_backupRestore::backupRollsBackHotJournal()
{
    Fixture f;
    f.db.closeConnection();
    ExecOnDataFile(f.dataFile, "CREATE TABLE torn (x BLOB)");
    // 5000 rows of 200 bytes make about 1 MB, far more than the small cache of the writer below
    // can hold.
    ExecOnDataFile(f.dataFile, "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 5000) "
                               "INSERT INTO torn SELECT randomblob(200) FROM n");
    QVERIFY(f.db.openDatabase(f.dataFile) == QmDatabase::OpenResult::Opened);
    TgkxFileBackup2A form(f.db, f.reopen);
    // The connection is closed before the other program starts, so that program can get the write
    // lock.
    f.db.closeConnection();
    // Another program dies in the middle of a write: half its changes are in the file, the old
    // pages in the journal beside it.
    QProcess writer;
    writer.start("sqlite3", {f.dataFile});
    QVERIFY(writer.waitForStarted());
    // A cache of two pages forces changed pages into the file before any commit. The shell started
    // by .system then kills its parent, the sqlite3 process, so nothing is rolled back and the
    // journal stays beside the file.
    writer.write("PRAGMA synchronous=OFF;\nPRAGMA cache_size=2;\nBEGIN;\nUPDATE torn SET x = zeroblob(200);\n.system kill -9 $PPID\n");
    writer.closeWriteChannel();
    writer.waitForFinished();
    // Checks the set-up: without a journal left behind, the rest of the test would prove nothing.
    QVERIFY(QFileInfo::exists(f.dataFile + "-journal"));

    const QString folder = f.dir.filePath("backup");
    QVERIFY(QDir().mkpath(folder));
    form.show();
    form.edtFilename->setText(folder);
    form.btnBackup->click();
    // The backup has to let SQLite roll the half-done write back before it copies the file. An
    // archive of the raw file alone would hold torn pages without the journal that mends them.
    QVERIFY(!QFileInfo::exists(f.dataFile + "-journal"));
    const QString copy = f.dir.filePath("copy.qmz");
    QVERIFY(WriteBytes(copy, unzipped(folder + "/test04-13-2021.zip", "test.qmz")));
    // No row may carry the zeros of the unfinished update, and all 5000 must still be there.
    QCOMPARE(ValueOnDataFile(copy, "SELECT count(*) FROM torn WHERE x = zeroblob(200)").toInt(), 0);
    QCOMPARE(ValueOnDataFile(copy, "SELECT count(*) FROM torn").toInt(), 5000);
}

void tst_backupRestore::roundTripIntoDataFolder()
{
    // The data file lives in the data-files folder, so the restore's default target is the very
    // file that is open.
    Fixture f(true);
    const QString folder = f.dir.filePath("backup");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(backUp(f, folder));
    const QString archive = folder + "/test04-13-2021.zip";
    const QByteArray saved = unzipped(archive, "test.qmz");
    QVERIFY(!saved.isEmpty());
    // Work goes on after the backup; the restore brings the saved state back.
    ExecOnDataFile(f.dataFile, "INSERT INTO dbQmProjects (iCode, sProjectName) VALUES (2, 'Later')");
    // Clearing the records makes the counts below speak of the restore alone.
    f.reopened.clear();
    f.boxes.clear();

    TqmFileRestore2 form(f.db, f.reopen);
    form.show();
    QCOMPARE(form.edtFilename->text(), archive);   // the last backup is offered
    QVERIFY(form.lblA->isChecked());
    QCOMPARE(form.edtRestorePath->text(), DataFilesFolder());   // as it is: another case names another folder here
    f.boxes.queueAnswer(6);   // Yes, replace
    form.btnRestore->click();

    QCOMPARE(f.boxes.count(), 2);
    QCOMPARE(f.boxes.requests().at(0).text,
             "This will replace the existing Company Database. Do you want to overwrite: " + f.dataFile + "?");
    QCOMPARE(f.boxes.last().text, QString("File is Restored"));
    QCOMPARE(f.reopened, QStringList{f.dataFile});
    QVERIFY(f.db.isConnected());
    QVERIFY(!form.isVisible());
    // One row is left: 'Kept' was in the archive, while 'Later' came after the backup and must be
    // gone.
    QCOMPARE(ValueOnDataFile(f.dataFile, "SELECT count(*) FROM dbQmProjects").toInt(), 1);
    // The connection is closed before the raw bytes are read, so the comparison sees a file that
    // nobody is using.
    f.db.closeConnection();
    QCOMPARE(ReadBytes(f.dataFile), saved);
    QCOMPARE(FileTree(DataFilesFolder()), QStringList{"test.qmz"});
}

void tst_backupRestore::everyNameBacksUpAndRestores_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("backslash") << QByteArray("back\\slash.qmz");
    QTest::newRow("line feed") << QByteArray("new\nline.qmz");
    QTest::newRow("tab") << QByteArray("tab\tx.qmz");
    QTest::newRow("drive-like") << QByteArray("Q:2024.qmz");
    QTest::newRow("not UTF-8") << QByteArray("Dat\xe9\xff.qmz");
}

void tst_backupRestore::everyNameBacksUpAndRestores()
{
    QFETCH(QByteArray, name);
    // The data file, the archive and the restore each in a folder whose name is not UTF-8.
    Fixture f(false, name, "data\xfe");
    const auto removeAll = qScopeGuard([&f] { RemoveTree(f.dir.path()); });   // QDir cannot name them
    const QByteArray root = QFile::encodeName(f.dir.path());
    const QString backupFolder = FileNameBytes::decode(root + "/backup\xff");
    const QString restoreFolder = FileNameBytes::decode(root + "/restored\xfd");
    QVERIFY(MakeFolders(backupFolder));
    f.db.closeConnection();
    const QByteArray before = ReadBytes(f.dataFile);
    QVERIFY(f.db.openDatabase(f.dataFile) == QmDatabase::OpenResult::Opened);

    QVERIFY(backUp(f, backupFolder));
    // The expected path comes from the same function that archiveName checks against fixed texts,
    // with the date of the fake clock.
    const QString archive = BackupArchiveName(backupFolder, f.dataFile, QDate(2021, 4, 13), QString());
    QVERIFY2(f.boxes.last().text.startsWith("File has been backed up."), qPrintable(f.boxes.last().text));
    QVERIFY(FileNameBytes::isFile(archive));
    QCOMPARE(f.reopened, QStringList{f.dataFile});

    f.boxes.clear();
    TqmFileRestore2 form(f.db, f.reopen);
    form.show();
    form.edtFilename->setText(archive);
    form.lblHd->setChecked(true);
    form.edtDir->setText(restoreFolder);
    form.btnRestore->click();
    QCOMPARE(lastBoxText(f.boxes), QString("File is Restored"));
    // The listing is compared as encoded names, since the folder and the file may have names that
    // are not valid text.
    QCOMPARE(FileNameBytes::entryNames(restoreFolder), QStringList{FileNameBytes::decode(name)});
    QCOMPARE(ReadBytes(FileNameBytes::decode(FileNameBytes::encode(restoreFolder) + '/' + name)), before);
    // Nothing made under a readable stand-in of a name.
    for (const QString &entry : FileNameBytes::entryNames(FileNameBytes::decode(root)))
        QVERIFY2(!entry.contains(QChar::ReplacementCharacter), qPrintable(entry));
}

void tst_backupRestore::overwriteNoKeepsOldFile()
{
    Fixture f(true);
    const QString archive = f.dir.filePath("other.zip");
    // The entry is not a data file, so its text could not go unnoticed if it replaced the target.
    QVERIFY(WriteBytes(archive, RawZip({{"test.qmz", "never written"}})));
    f.db.closeConnection();
    const QByteArray before = ReadBytes(f.dataFile);
    QVERIFY(f.db.openDatabase(f.dataFile) == QmDatabase::OpenResult::Opened);

    TqmFileRestore2 form(f.db, f.reopen);
    form.show();
    form.edtFilename->setText(archive);
    f.boxes.queueAnswer(7);   // No
    form.btnRestore->click();
    QCOMPARE(f.boxes.last().text, QString("File is NOT Restored"));
    f.db.closeConnection();
    QCOMPARE(ReadBytes(f.dataFile), before);
    // The file is opened again even though the answer was No and nothing was restored.
    QCOMPARE(f.reopened, QStringList{f.dataFile});
}

void tst_backupRestore::restoreRefusals_data()
{
    QTest::addColumn<QString>("file");   // below the fixture's folder ("" for an empty box)
    QTest::addColumn<bool>("toDirectory");
    QTest::addColumn<QString>("message");
    QTest::newRow("empty") << "" << false << "Please enter a filename";
    // The name in the message is empty, so the blanks are trimmed before the check and do not
    // count as a file name.
    QTest::newRow("blanks only") << "   " << false << "The file: \r\nis not a valid zip file to restore";
    // The last extension decides: a.zip.bak is a sound archive by content but is refused for its
    // name.
    QTest::newRow("zip.bak") << "a.zip.bak" << false << "is not a valid zip file to restore";
    // The upper-case extension passes the check of the name, so the complaint is about the missing
    // file instead.
    QTest::newRow("missing upper case") << "missing.ZIP" << false
                                        << "Filename is invalid. Please enter a valid ZIP file to restore";
    QTest::newRow("no directory") << "good.zip" << true << "Please enter a Directory Name";
    // The archive itself is sound, but a restore into the data folder takes data files and this
    // one holds just a text.
    QTest::newRow("no data file") << "text.zip" << false << "cannot be restored";
}

void tst_backupRestore::restoreRefusals()
{
    QFETCH(QString, file);
    QFETCH(bool, toDirectory);
    QFETCH(QString, message);
    Fixture f;
    QVERIFY(WriteBytes(f.dir.filePath("a.zip.bak"), RawZip({{"a.qmz", "x"}})));
    QVERIFY(WriteBytes(f.dir.filePath("good.zip"), RawZip({{"a.qmz", "x"}})));
    QVERIFY(WriteBytes(f.dir.filePath("text.zip"), RawZip({{"notes.txt", "x"}})));
    QSignalSpy closed(&f.db, &QmDatabase::disconnected);
    TqmFileRestore2 form(f.db, f.reopen);
    form.show();
    // Blank input goes in as it is; putting the folder in front would turn it into a path and miss
    // the case.
    form.edtFilename->setText(file.isEmpty() || file.trimmed().isEmpty() ? file : f.dir.filePath(file));
    if (toDirectory)
        form.lblHd->setChecked(true);
    form.btnRestore->click();
    QVERIFY2(lastBoxText(f.boxes).contains(message), qPrintable(lastBoxText(f.boxes)));
    // These refusals come before the connection is closed, so the user's file stays open
    // throughout.
    QCOMPARE(closed.count(), 0);
    QVERIFY(form.isVisible());
}

void tst_backupRestore::hostileArchiveWritesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray data = "x";
    QTest::newRow("not zip") << QByteArray("PK no archive");
    // The first entry is acceptable on its own. It must not be written either, so the whole
    // archive has to be judged before the first entry is extracted.
    QTest::newRow("parent") << RawZip({{"ok.qmz", data}, {"../evil.qmz", data}});
    QTest::newRow("absolute") << RawZip({{"/tmp/evil.qmz", data}});
    RawZipEntry link{"test.qmz", "../outside"};
    // The upper 16 bits carry the Unix mode, and 0120000 in it marks a symbolic link whose target
    // is the entry's data.
    link.externalAttributes = quint32(0120777) << 16;
    QTest::newRow("symbolic link") << RawZip({link});
    RawZipEntry bomb{"test.qmz", QByteArray(1000, '\0'), true};
    bomb.declaredSize = qint64(0xF0000000u);
    QTest::newRow("bomb") << RawZip({bomb});
}

void tst_backupRestore::hostileArchiveWritesNothing()
{
    QFETCH(QByteArray, bytes);
    Fixture f;
    const QString out = f.dir.filePath("out");
    QVERIFY(QDir().mkpath(out));
    QVERIFY(WriteBytes(f.dir.filePath("hostile.zip"), bytes));
    f.db.closeConnection();
    const QByteArray data = ReadBytes(f.dataFile);
    QVERIFY(f.db.openDatabase(f.dataFile) == QmDatabase::OpenResult::Opened);
    // The listing is taken with the archive and the empty folder already in place, so any new file
    // anywhere below the fixture's folder makes the comparison fail.
    const QStringList before = FileTree(f.dir.path());

    TqmFileRestore2 form(f.db, f.reopen);
    form.show();
    form.edtFilename->setText(f.dir.filePath("hostile.zip"));
    form.lblHd->setChecked(true);
    form.edtDir->setText(out);
    form.btnRestore->click();
    QVERIFY2(lastBoxText(f.boxes).contains("cannot be restored"), qPrintable(lastBoxText(f.boxes)));
    // The box names the reason in its footer, apart from the message itself.
    QVERIFY(!f.boxes.last().footer.isEmpty());
    QVERIFY(f.db.isConnected());
    f.db.closeConnection();
    QCOMPARE(FileTree(f.dir.path()), before);
    QCOMPARE(ReadBytes(f.dataFile), data);
}

void tst_backupRestore::maskPicksDataFilesOrEverything_data()
{
    QTest::addColumn<bool>("toDirectory");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("data folder") << false << QStringList{"a.qmz"};
    // A restore into a chosen directory takes every entry with its subfolder, and the listing
    // shows that folder as an item of its own. The data folder gets only a.qmz.
    QTest::newRow("directory") << true << QStringList{"a.qmz", "notes", "notes/read me.txt"};
}

void tst_backupRestore::maskPicksDataFilesOrEverything()
{
    QFETCH(bool, toDirectory);
    QFETCH(QStringList, files);
    Fixture f;
    // The entry has to be a real data file, because the restore checks the content before it
    // accepts it.
    const QByteArray data = ReadBytes(QStringLiteral(QM_TEMPLATE_DIR "/qmz.qmd"));
    QVERIFY(WriteBytes(f.dir.filePath("mixed.zip"),
                       RawZip({{"a.qmz", data, true}, {"notes/read me.txt", "hello"}})));
    const QString out = toDirectory ? f.dir.filePath("out") : DataFilesFolder();
    TqmFileRestore2 form(f.db, f.reopen);
    form.show();
    form.edtFilename->setText(f.dir.filePath("mixed.zip"));
    if (toDirectory) {
        form.lblHd->setChecked(true);
        form.edtDir->setText(out);
    }
    // The two radio buttons switch the fields in turn: just one of the two target boxes can be
    // edited at a time.
    QVERIFY(form.edtDir->isEnabled() == toDirectory);
    QVERIFY(form.edtRestorePath->isEnabled() != toDirectory);
    form.btnRestore->click();
    QCOMPARE(f.boxes.last().text, QString("File is Restored"));
    QCOMPARE(FileTree(out), files);
    QCOMPARE(ReadBytes(out + "/a.qmz"), data);
}

// What the open would refuse is not restored either: text, and an SQLite file with only some of
// the data tables.
void tst_backupRestore::notADataFileIsNotRestored_data()
{
    QTest::addColumn<QStringList>("tables");   // empty: a text file
    QTest::newRow("text") << QStringList();
    QTest::newRow("only the three period tables") << QStringList{"dbQmProjects", "dbQmTasks", "dbQmPeriods"};
}

void tst_backupRestore::notADataFileIsNotRestored()
{
    QFETCH(QStringList, tables);
    Fixture f;
    const QString out = f.dir.filePath("out");
    QVERIFY(QDir().mkpath(out));
    QVERIFY(WriteBytes(out + "/a.qmz", "old"));
    QByteArray entry = "just text, not a data file";
    if (!tables.isEmpty()) {
        const QString made = f.dir.filePath("some tables.qmz");
        // Each statement adds one table, and the file comes into being with the first. The result
        // is a valid SQLite database, so a look at the file header alone would accept it.
        for (const QString &table : std::as_const(tables))
            ExecOnDataFile(made, "CREATE TABLE " + table + " (iCode INTEGER PRIMARY KEY)");
        entry = ReadBytes(made);
    }
    QVERIFY(WriteBytes(f.dir.filePath("fake.zip"), RawZip({{"a.qmz", entry}})));
    TqmFileRestore2 form(f.db, f.reopen);
    form.show();
    form.edtFilename->setText(f.dir.filePath("fake.zip"));
    form.lblHd->setChecked(true);
    form.edtDir->setText(out);
    // a.qmz already exists, so the question about overwriting comes up. Yes is queued to make sure
    // that the content check, and not the user, stops the restore.
    f.boxes.queueAnswer(6);
    form.btnRestore->click();
    QCOMPARE(f.boxes.last().text, QString("File is NOT Restored"));
    QVERIFY(f.boxes.last().footer.contains("not a Quillmark data file"));
    QCOMPARE(FileTree(out), QStringList{"a.qmz"});
    QCOMPARE(ReadBytes(out + "/a.qmz"), QByteArray("old"));
}

void tst_backupRestore::damagedArchiveReportedAndReopened()
{
    Fixture f(true);
    RawZipEntry broken{"test.qmz", QByteArray(50000, 'q'), true};
    // The wrong checksum appears only when the entry is unpacked. The restore is then past the
    // question and has to step back with the old file whole.
    broken.badCrc = true;
    QVERIFY(WriteBytes(f.dir.filePath("broken.zip"), RawZip({broken})));
    f.db.closeConnection();
    const QByteArray data = ReadBytes(f.dataFile);
    QVERIFY(f.db.openDatabase(f.dataFile) == QmDatabase::OpenResult::Opened);

    TqmFileRestore2 form(f.db, f.reopen);
    form.show();
    form.edtFilename->setText(f.dir.filePath("broken.zip"));
    f.boxes.queueAnswer(6);
    form.btnRestore->click();
    QCOMPARE(f.boxes.last().text, QString("File is NOT Restored"));
    QVERIFY2(f.boxes.last().footer.contains("damaged"), qPrintable(f.boxes.last().footer));
    QCOMPARE(f.reopened, QStringList{f.dataFile});
    QVERIFY(f.db.isConnected());
    // The dialog stays open after the failure, so another archive can be chosen.
    QVERIFY(form.isVisible());
    f.db.closeConnection();
    QCOMPARE(ReadBytes(f.dataFile), data);
    QCOMPARE(FileTree(DataFilesFolder()), QStringList{"test.qmz"});
}

void tst_backupRestore::journalBesideTargetIsRemoved_data()
{
    QTest::addColumn<bool>("targetExists");
    QTest::newRow("replaced file") << true;
    QTest::newRow("journal without file") << false;
}

void tst_backupRestore::journalBesideTargetIsRemoved()
{
    QFETCH(bool, targetExists);
    Fixture f;
    const QString out = f.dir.filePath("out");
    QVERIFY(QDir().mkpath(out));
    const QByteArray data = ReadBytes(QStringLiteral(QM_TEMPLATE_DIR "/qmz.qmd"));
    if (targetExists)
        QVERIFY(QFile::copy(f.dataFile, out + "/a.qmz"));
    // A journal there must not be applied to the restored file.
    QVERIFY(WriteBytes(out + "/a.qmz-journal", QByteArray(4096, '\x01')));
    QVERIFY(WriteBytes(f.dir.filePath("a.zip"), RawZip({{"a.qmz", data, true}})));
    TqmFileRestore2 form(f.db, f.reopen);
    form.show();
    form.edtFilename->setText(f.dir.filePath("a.zip"));
    form.lblHd->setChecked(true);
    form.edtDir->setText(out);
    f.boxes.queueAnswer(6);
    form.btnRestore->click();
    QCOMPARE(f.boxes.last().text, QString("File is Restored"));
    // With a target in place there are two boxes, the question and the result. A journal without
    // its file raises no question, so only the result appears and the queued answer is not needed.
    QCOMPARE(f.boxes.count(), targetExists ? 2 : 1);
    QCOMPARE(FileTree(out), QStringList{"a.qmz"});
    QCOMPARE(ReadBytes(out + "/a.qmz"), data);
}

void tst_backupRestore::backupKeys()
{
    Fixture f;
    TgkxFileBackup2A form(f.db, f.reopen);
    form.show();
    // Key events and shortcuts need an active window, so the test waits for it before typing.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.edtFilename->setText(QString());
    // F11 does the same as the button, shown here by the complaint about the empty box.
    QTest::keyClick(&form, Qt::Key_F11);
    QCOMPARE(lastBoxText(f.boxes), QString("Please enter a directory"));
    form.edtFilename->setText("/somewhere/");
    QTest::keyClick(&form, Qt::Key_Escape);
    QVERIFY(!form.isVisible());
    // Closing with Escape remembers the path as typed, although no backup ran and the folder need
    // not exist.
    QCOMPARE(f.ini().readString("backup", "LastPath"), QString("/somewhere/"));
}

void tst_backupRestore::viewsNeverReadTheFilesTheyList_data()
{
    QTest::addColumn<QString>("view");
    QTest::newRow("backup folders") << "backup tree";
    QTest::newRow("restore folders") << "restore tree";
    QTest::newRow("restore files") << "restore list";
}

// A pipe with no writer (and kernel files such as /proc/kmsg) never answers a read; a view that
// opens files to guess their type freezes there. The guess is made from the name alone: a file
// named without an extension that starts like a PDF stays an unknown file.
void tst_backupRestore::viewsNeverReadTheFilesTheyList()
{
    QFETCH(QString, view);
    Fixture f;
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkdir("sub"));
    const QString pipe = folder.filePath("pipe");
    // A named pipe blocks whoever opens it for reading until a writer comes. If the view looked
    // into it, the test would hang here instead of failing.
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString pdf = folder.filePath("report");
    {
        QFile out(pdf);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // The content starts like a real PDF, so a guess from the content would name the type
        // while a guess from the extensionless name cannot.
        QVERIFY(out.write("%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< >>\nendobj\n") > 0);
    }

    // form owns whichever dialog the row asks for, and items points to a view inside it, so items
    // is valid only as long as form is.
    std::unique_ptr<QDialog> form;
    QAbstractItemView *items = nullptr;
    if (view == "backup tree") {
        auto *backup = new TgkxFileBackup2A(f.db, f.reopen);
        items = backup->tree;
        form.reset(backup);
    } else {
        auto *restore = new TqmFileRestore2(f.db, f.reopen);
        // The cast gives both branches one type; the tree and the list are different classes and
        // share only the base.
        items = view == "restore tree" ? static_cast<QAbstractItemView *>(restore->tree) : restore->shellfile;
        form.reset(restore);
    }
    form->show();
    auto *model = qobject_cast<QFileSystemModel *>(items->model());
    QVERIFY(model);
    const QModelIndex root = model->setRootPath(folder.path());
    // A tree shows the whole hierarchy and has to unfold the folder to list it, while a list shows
    // the content of its root index.
    if (auto *tree = qobject_cast<QTreeView *>(items))
        tree->expand(root);
    else
        items->setRootIndex(root);
    // QFileSystemModel reads folders in a background thread, so the rows arrive later and the test
    // polls for them.
    QTRY_VERIFY(model->index(folder.filePath("sub")).isValid() && model->rowCount(root) >= 1);

    QVERIFY(model->iconProvider());
    // The provider is asked directly too, so the answer does not depend on which rows the view has
    // painted.
    for (const QString &file : {pipe, pdf}) {
        const QString type = model->iconProvider()->type(QFileInfo(file));
        QVERIFY2(!type.contains("PDF"), qPrintable(file + ": " + type));
    }
    QVERIFY(!model->iconProvider()->icon(QFileInfo(pipe)).isNull());
}

void tst_backupRestore::restoreKeys()
{
    Fixture f;
    TqmFileRestore2 form(f.db, f.reopen);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.edtFilename->setText(QString());
    QTest::keyClick(&form, Qt::Key_F11);
    QCOMPARE(lastBoxText(f.boxes), QString("Please enter a filename"));
    // Ctrl+W closes the restore dialog as well, even though its file box is empty.
    QTest::keyClick(&form, Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!form.isVisible());
}

void tst_backupRestore::screenshots()
{
    // The pictures are made on request: without the variable the test is skipped, so an ordinary
    // run writes no images.
    const QString folder = qEnvironmentVariable("QM_SCREENSHOTS");
    if (folder.isEmpty())
        QSKIP("QM_SCREENSHOTS names no folder");
    Fixture f;
    {
        // Each block destroys its dialog before the next one opens, so every picture shows a
        // single window.
        TgkxFileBackup2A form(f.db, f.reopen);
        form.edtFilename->setText("/home/user/Backups/");
        form.show();
        // The short wait lets the event loop lay out and paint the window and fill its folder
        // views before it is grabbed.
        QTest::qWait(300);
        QVERIFY(form.grab().save(folder + "/backup.png"));
    }
    {
        TgkjFileBackupExists prompt("/home/user/Backups/test04-13-2021.zip");
        prompt.show();
        QTest::qWait(100);
        QVERIFY(prompt.grab().save(folder + "/backup-exists.png"));
    }
    {
        TqmFileRestore2 form(f.db, f.reopen);
        form.edtFilename->setText("/home/user/Backups/test04-13-2021.zip");
        form.show();
        QTest::qWait(300);
        QVERIFY(form.grab().save(folder + "/restore.png"));
    }
}

// A full QApplication is needed here, since the tests show widgets and look for the active modal
// window.
QTEST_MAIN(tst_backupRestore)
#include "tst_backupRestore.moc"
