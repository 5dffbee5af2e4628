/*
 * Puts QmDatabase through its work on real SQLite files in a temporary folder: opening, refusing,
 * upgrading, purging, totals, recording, Save As and the settings it keeps. Qt Test calls init()
 * and cleanup() around every test row, so each starts with a new folder, settings file, message
 * recorder and QmDatabase. A typical test makes a file with smallFile(), acts through m_db, then
 * looks at the result from outside: the file by its path, the settings through IniFile, signals
 * through QSignalSpy, messages through m_boxes. Comparing a file's bytes before and after shows
 * that a refusal or a read-only open wrote nothing.
 */
#include "tests/app/data/DataFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FileFixture.h"
#include "platform/files/FileNameBytes.h"
#include "platform/ini/IniFile.h"
#include "platform/sql/OleDate.h"
#include "app/data/DataFileCheck.h"
#include "app/data/QmDataMessages.h"
#include "app/data/QmDatabase.h"
#include "app/data/RecentFiles.h"
#include "tests/support/ScriptedMessageBox.h"
#include "platform/sql/SqlExec.h"

#include <QDir>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
// Times in the data file are doubles that count days, so 60000 * msDay is one minute and 2 * hour
// is two hours.
constexpr double msDay = 1.0 / 86400000.0;
constexpr double hour = 1.0 / 24.0;

// A small file: project 1 with tasks 1 and 2, project 2 with task 3.
QString smallFile(const QString &path, const QStringList &more = {})
{
    fixture::fromTemplate(path);
    // Every total starts at a made-up 9 days, so a test can tell a recomputed total from one left
    // alone.
    QStringList s{
        "INSERT INTO dbQmProjects (iCode, sProjectName, dtWorkTime) VALUES (1, 'Alpha', 9), (2, 'Beta', 9)",
        "INSERT INTO dbQmTasks (iCode, iLinkToProjectCode, sTaskName, dtWorkTime, bPayable, bPaidup) "
        "VALUES (1, 1, 'Design', 9, 0, 0), (2, 1, 'Build', 9, 1, 1), (3, 2, 'Idle', 9, 1, 0)",
        "UPDATE dbQmserial1 SET iAutoNumber = 100 WHERE sTableName = 'Period'",
    };
    // Runs as one list, so what a test passes in more can build on these rows, or undo them. The
    // serial row set above makes 100 the next period number, which startAndStop counts on.
    fixture::exec(path, s + more);
    return path;
}

// The end is passed as SQL text so that NULL can be given for a period still running. The begin is
// written with 17 significant digits, enough for a double to come back from the text exactly.
QString period(int code, int project, int task, double begin, const QString &end)
{
    return QStringLiteral("INSERT INTO dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime) "
                          "VALUES (%1, %2, %3, %4, %5)")
        .arg(code).arg(project).arg(task).arg(begin, 0, 'g', 17).arg(end);
}

// 17 digits for the same reason: with fewer, an end meant to be one millisecond past a limit could
// be rounded onto it.
QString num(double v) { return QString::number(v, 'g', 17); }

// A stored duration in hours, to the millisecond (the totals are sums of doubles).
double hours(double days) { return double(std::llround(days * 86400000.0)) / 3600000.0; }
// Reads one stored total as hours: 0.0416... days become 3600000 ms and so exactly 1.0, which lets
// tests compare with plain numbers such as 2.5.
double value(const QString &path, const QString &sql) { return hours(fixture::query(path, sql).toDouble()); }
} // namespace

class tst_QmDatabase : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void missingFileIsIgnoredSilently();
    void refusesWhatIsNotADataFile_data();
    void refusesWhatIsNotADataFile();
    void damageCheckOfAFileNotOpenHere();
    void damageCheckRecyclesASmallCache();
    void openAnnouncesOnlyOnceCommitted_data();
    void openAnnouncesOnlyOnceCommitted();
    void lockedFileSaysInUse();
    void openWritesLastPathAndListsTheFileOnce();
    void reopeningTheLastFileLeavesTheSettingsAlone();
    void readOnlyByPermissionBits();
    void openUpgradesOldFiles();
    void failedOpenLeavesTheUpgradeUndone();
    void readOnlyFileThatNeedsAnUpgrade_data();
    void readOnlyFileThatNeedsAnUpgrade();
    void purgeBoundaries_data();
    void purgeBoundaries();
    void totalsWithReversedAndRunningPeriods();
    void reCalcWorkTimeMendsStaleTotals();
    void closeStoresTheSelection();
    void namesThatAreNotText_data();
    void namesThatAreNotText();
    void recentFilesKeepGaps();
    void failedSettingsSavesGoToTheCaller();
    void saveAsOntoItselfKeepsTheFile_data();
    void saveAsOntoItselfKeepsTheFile();
    void saveAsCopiesAndOpensTheCopy();
    void saveAsRefusals();
    void startAndStop();
    void startFailureChangesNothing();
    void openNewDatabase();
    void messagesGoWhereTheProgramSendsThem();

private:
    QString path(const QString &name) const { return m_dir->filePath(name); }
    QTemporaryDir *m_dir = nullptr;
    ScriptedMessageBoxPresenter *m_boxes = nullptr;
    QmDatabase *m_db = nullptr;
};

void tst_QmDatabase::init()
{
    m_dir = new QTemporaryDir;
    m_boxes = new ScriptedMessageBoxPresenter;
    m_db = new QmDatabase;
    // The settings go into the test's own folder, so no test reads or writes the settings of the
    // person running it.
    m_db->setSettingsPath(path(QStringLiteral("qmz.ini")));
    // A short wait for locks, so that tests which hold a file locked get their answer soon.
    m_db->connection().setBusyTimeout(50);
}

void tst_QmDatabase::cleanup()
{
    // The database goes first: the folder is removed only when nothing works in it any more.
    delete m_db;
    delete m_boxes;
    // Read-only files and folders made by a test must not stop the clean-up.
    QFile::setPermissions(m_dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    RemoveTree(m_dir->path());   // names that are not UTF-8 too
    delete m_dir;
}

// A file that is gone is no error for openDatabase: it answers NoFile with no message, no signal
// and no settings written. The exists check is there because SQLite, opened for writing in its
// usual way, creates a missing file.
void tst_QmDatabase::missingFileIsIgnoredSilently()
{
    QSignalSpy connected(m_db, &QmDatabase::connected);
    QCOMPARE(m_db->openDatabase(path(QStringLiteral("none.qmz"))), QmDatabase::OpenResult::NoFile);
    QVERIFY(!QFile::exists(path(QStringLiteral("none.qmz"))));
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(connected.count(), 0);
    QVERIFY(!QFile::exists(path(QStringLiteral("qmz.ini"))));
}

void tst_QmDatabase::refusesWhatIsNotADataFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("text file renamed") << "text" << "is not a Quillmark data file";
    QTest::newRow("empty file") << "empty" << "is not a Quillmark data file";
    QTest::newRow("folder") << "folder" << "is not a Quillmark data file";
    QTest::newRow("Access file") << "access" << "is a Microsoft Access data file";
    QTest::newRow("other SQLite file") << "foreign" << "is not a Quillmark data file";
    QTest::newRow("only the three data tables") << "three" << "is not a Quillmark data file";
    QTest::newRow("damaged data file") << "damaged" << "is damaged";
    // The open has to look at pages it does not otherwise need; damage in an index must not
    // surface only later, when a dialog reads it.
    QTest::newRow("damaged page the open never reads") << "damaged index" << "is damaged";
}

void tst_QmDatabase::refusesWhatIsNotADataFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    // A good file is open first: a failed open must leave it open and the bad one closed.
    const QString good = smallFile(path(QStringLiteral("good.qmz")));
    QCOMPARE(m_db->openDatabase(good), QmDatabase::OpenResult::Opened);

    // The name holds & and angle brackets on purpose, so the message must show it escaped; the
    // check on EscapeMessageText(bad) below depends on that.
    const QString bad = path(QStringLiteral("notes & <more>.qmz"));
    if (kind == "text" || kind == "empty" || kind == "access") {
        QFile f(bad);
        QVERIFY(f.open(QIODevice::WriteOnly));
        if (kind == "text")
            f.write("Project;Task;Hours\r\nAlpha;Design;3\r\n");
        else if (kind == "access")
            f.write(QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(2000, '\0'));
    } else if (kind == "folder") {
        QVERIFY(QDir().mkdir(bad));
    } else if (kind == "foreign") {
        fixture::exec(bad, {"CREATE TABLE notes (x)"});
    } else if (kind == "three") {
        fixture::exec(bad, {"CREATE TABLE dbQmProjects (iCode INTEGER PRIMARY KEY, sProjectName TEXT)",
                            "CREATE TABLE dbQmTasks (iCode INTEGER PRIMARY KEY, iLinkToProjectCode INTEGER)",
                            "CREATE TABLE dbQmPeriods (iCode INTEGER PRIMARY KEY, sDescription TEXT)"});
    } else {
        // 3000 periods of one hour spread over tasks 1 to 3 make the file and its indexes many
        // pages long, so there is something to damage beyond the first pages.
        QStringList many;
        for (int i = 1; i <= 3000; ++i)
            many << period(i, 1, 1 + i % 3, 46000 + i * 0.01, num(46000 + i * 0.01 + hour));
        smallFile(bad, many);
        QFile f(bad);
        if (kind == "damaged") {
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 size = f.size();
            // Damage starts at byte 8192 and hits 512 bytes in every third block of 4096: 8192,
            // 20480, 32768 and so on. The start of the file with SQLite's header stays whole, so
            // the file still passes for a data file and the message must be about damage.
            for (qint64 at = 2 * 4096; at < size; at += 4096 * 3) {
                f.seek(at);
                f.write(QByteArray(512, '\xA5'));
            }
        } else {
            // 600 random bytes over the top page of an index that only the period dialog reads.
            const qint64 page = fixture::query(bad, "PRAGMA page_size").toLongLong();
            const qint64 root =
                fixture::query(bad, "SELECT rootpage FROM sqlite_master WHERE name = 'ixPeriodsSpan'").toLongLong();
            // SQLite numbers pages from 1 and page n starts at (n - 1) * page_size: root page 5 of
            // 4096 bytes begins at 16384. Page 1 holds the file header and the schema, so an index
            // root must be beyond it.
            QVERIFY(page > 0 && root > 1);
            QByteArray noise(600, '\0');
            QRandomGenerator random(31);
            for (char &c : noise)
                c = char(random.bounded(256));
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.seek((root - 1) * page));
            QCOMPARE(f.write(noise), noise.size());
        }
    }
    // Each QFile above has gone out of scope and written its buffer by now, so these are the
    // finished bytes of the bad file.
    const QByteArray before = fixture::bytes(bad);
    QSignalSpy connected(m_db, &QmDatabase::connected);

    QCOMPARE(m_db->openDatabase(bad), QmDatabase::OpenResult::Failed);
    // The good file stays open as it was.
    QVERIFY(m_db->isConnected());
    QCOMPARE(m_db->connection().path(), good);
    QCOMPARE(connected.count(), 0);
    QCOMPARE(m_boxes->count(), 1);
    QVERIFY2(m_boxes->last().text.contains(reason), qPrintable(m_boxes->last().text));
    QVERIFY(m_boxes->last().text.contains(EscapeMessageText(bad)));
    QCOMPARE(fixture::bytes(bad), before);
    // The file path, the recent list and the last path in the settings all stay on the good file:
    // a refused file must not be offered again at the next start.
    QCOMPARE(m_db->databasePath(), good);
    QCOMPARE(m_db->recentFiles(), QStringList{good});
    QCOMPARE(IniFile(m_db->settingsPath()).readString("Database", "LastPath"), good);
}

void tst_QmDatabase::openAnnouncesOnlyOnceCommitted_data()
{
    QTest::addColumn<bool>("damaged");
    QTest::newRow("sound file") << false;
    QTest::newRow("damage found before the commit") << true;
}

// The open purges short periods and recomputes the totals inside its one transaction. Listeners
// hear of that once the file holds it, and not at all when the damage check rolls the open back.
void tst_QmDatabase::openAnnouncesOnlyOnceCommitted()
{
    QFETCH(bool, damaged);
    // Period 90 is there to be purged and period 91 to survive. The padding table, 200 rows of
    // 3000 random bytes, is data the open has no use for.
    QStringList more{period(90, 1, 1, 46000, num(46000 + 60 * msDay)),   // one minute: purged
                     period(91, 1, 2, 46000, num(46000 + hour)),
                     "CREATE TABLE padding (x BLOB)",
                     "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                     "INSERT INTO padding SELECT randomblob(3000) FROM n"};
    const QString file = smallFile(path(QStringLiteral("announce.qmz")), more);
    if (damaged) {
        // Pages of a table the open never reads.
        const qint64 page = fixture::query(file, "PRAGMA page_size").toLongLong();
        const qint64 root = fixture::query(file, "SELECT rootpage FROM sqlite_master WHERE name = 'padding'").toLongLong();
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek((root - 1) * page));
        f.write(QByteArray(600, '\x7f'));
    }
    const QByteArray before = fixture::bytes(file);
    // Must be set before the open, which does the purging; at 5 minutes only period 91 with its
    // full hour stays.
    m_db->setMinPeriod(5);
    QStringList heard;
    QmDataChanges *changes = m_db->changes();
    // What a listener reads from the file when it hears of a change.
    const auto stored = [&] {
        // Asked by path and not through m_db's own connection, which would see its uncommitted
        // changes. Heard too early this would give 2/216: two periods, and the 9 stale days of
        // task 2 as hours.
        return fixture::query(file, "SELECT count(*) FROM dbQmPeriods") + '/'
               + QString::number(value(file, "SELECT dtWorkTime FROM dbQmTasks WHERE iCode = 2"));
    };
    connect(changes, &QmDataChanges::periodsChanged, this, [&] { heard << "periods " + stored(); });
    connect(changes, &QmDataChanges::totalsChanged, this, [&] { heard << "totals " + stored(); });
    connect(changes, &QmDataChanges::projectChanged, this, [&] { heard << "project"; });
    connect(changes, &QmDataChanges::taskChanged, this, [&] { heard << "task"; });

    const auto result = m_db->openDatabase(file);
    if (damaged) {
        QCOMPARE(result, QmDatabase::OpenResult::Failed);
        QCOMPARE(heard, QStringList());
        QCOMPARE(fixture::bytes(file), before);
        return;
    }
    QCOMPARE(result, QmDatabase::OpenResult::Opened);
    // One period left, task 2 at its one hour (9 days before the open).
    QVERIFY(heard.contains("periods 1/1"));
    QVERIFY(heard.contains("totals 1/1"));
    // Neither "project" nor "task" ends in 1/1, so this loop also proves that projectChanged and
    // taskChanged stayed silent during the open.
    for (const QString &change : std::as_const(heard))
        QVERIFY2(change.endsWith(" 1/1"), qPrintable(heard.join(", ")));
}

// What a backup asks of its source before it archives it.
void tst_QmDatabase::damageCheckOfAFileNotOpenHere()
{
    const QString sound = smallFile(path(QStringLiteral("sound.qmz")));
    // An empty answer means nothing wrong was found. A missing file gets the same answer and, as
    // the exists check shows, is not created by asking.
    QCOMPARE(DataFileDamage(sound), QString());
    QCOMPARE(DataFileDamage(path(QStringLiteral("missing.qmz"))), QString());
    QVERIFY(!QFile::exists(path(QStringLiteral("missing.qmz"))));

    QStringList many;
    for (int i = 1; i <= 3000; ++i)
        many << period(i, 1, 1, 46000 + i * 0.01, num(46000 + i * 0.01 + hour));
    const QString damaged = smallFile(path(QStringLiteral("damaged.qmz")), many);
    const qint64 page = fixture::query(damaged, "PRAGMA page_size").toLongLong();
    const qint64 index = fixture::query(damaged, "SELECT rootpage FROM sqlite_master WHERE name = 'ixPeriodsTask'").toLongLong();
    QFile f(damaged);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek((index - 1) * page));
    f.write(QByteArray(600, '\x7f'));
    // Closed by hand because f lives to the end of the test and the bytes are read next.
    f.close();
    const QByteArray before = fixture::bytes(damaged);
    QVERIFY(!DataFileDamage(damaged).isEmpty());
    QCOMPARE(fixture::bytes(damaged), before);   // looked at, never changed
}

// The check reads every page once, beside the open: a page cache that grew with the file would
// claim fresh memory for every page it reads (at a million periods, some 4,000 page faults).
void tst_QmDatabase::damageCheckRecyclesASmallCache()
{
    // 6000 rows with 600 hex characters each are 3.6 million characters of text; with the rest of
    // the rows and the indexes that takes the file past the 4 MiB asked for below, well over the 1
    // MiB the cache may use.
    const QString file = smallFile(path(QStringLiteral("large.qmz")),
        {"WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 6000) "
         "INSERT INTO dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime, sDescription) "
         "SELECT i, 1, 1 + i % 2, 46000 + i * 0.01, 46000.04 + i * 0.01, hex(randomblob(300)) FROM n"});
    QVERIFY(QFileInfo(file).size() > 4 * 1024 * 1024);
    sqlite3_int64 now = 0, highwater = 0;
    // The last argument 1 resets the high-water mark to the present use, so that the second call
    // reports the peak of DataFileDamage alone. The counter covers page cache memory SQLite took
    // from the heap, for the whole process.
    QCOMPARE(sqlite3_status64(SQLITE_STATUS_PAGECACHE_OVERFLOW, &now, &highwater, 1), SQLITE_OK);
    QCOMPARE(DataFileDamage(file), QString());
    QCOMPARE(sqlite3_status64(SQLITE_STATUS_PAGECACHE_OVERFLOW, &now, &highwater, 0), SQLITE_OK);
    // The cache has to stay under 1 MiB while a file more than four times that size is read; the
    // figure printed on failure is in KiB.
    QVERIFY2(highwater < 1024 * 1024, qPrintable(QString::number(highwater / 1024)));
}

void tst_QmDatabase::lockedFileSaysInUse()
{
    const QString file = smallFile(path(QStringLiteral("locked.qmz")));
    // The holder is a second connection, as another program would be. BEGIN EXCLUSIVE takes the
    // write lock at once, without any write; the open then waits out its busy timeout and gives up
    // with a message.
    SqlConnection holder;
    QVERIFY(holder.open(file, false));
    sqlExec(holder.database(), QStringLiteral("BEGIN EXCLUSIVE"));
    QCOMPARE(m_db->openDatabase(file), QmDatabase::OpenResult::Failed);
    QVERIFY(!m_db->isConnected());
    QCOMPARE(m_boxes->count(), 1);
    QVERIFY(m_boxes->last().text.contains(QStringLiteral("is in use")));
    sqlExec(holder.database(), QStringLiteral("ROLLBACK"));
    QCOMPARE(m_db->openDatabase(file), QmDatabase::OpenResult::Opened);
}

void tst_QmDatabase::openWritesLastPathAndListsTheFileOnce()
{
    const QString file = smallFile(path(QStringLiteral("a.qmz")),
                                   {"INSERT INTO dbQmCompany (iCode, sCompanyName, sCity, sState, iProjectID) "
                                    "VALUES (0, 'Acme', 'Town', 'ST', 2)"});
    QSignalSpy recent(m_db, &QmDatabase::recentFilesChanged);
    QCOMPARE(m_db->openDatabase(file), QmDatabase::OpenResult::Opened);
    // The second opening of the open file must succeed, yet leave the recent list at one entry and
    // recentFilesChanged at one signal. The company text, though, is added again, hence once +
    // once below.
    QCOMPARE(m_db->openDatabase(file), QmDatabase::OpenResult::Opened);
    QVERIFY(m_db->isWritable());
    QCOMPARE(m_db->databasePath(), file);
    QCOMPARE(m_db->companyProjectId(), qint64(2));
    QCOMPARE(m_db->recentFiles(), QStringList{file});
    QCOMPARE(recent.count(), 1);
    QCOMPARE(IniFile(m_db->settingsPath()).readString("Database", "LastPath"), file);
    // The company text grows with every opening; state comes before city.
    const QString once = QStringLiteral("Acme\r\n\r\n\r\n\r\nST\r\nTown") + QString("\r\n").repeated(10);
    QCOMPARE(m_db->reportCompanyText(), once + once);
    QCOMPARE(m_boxes->count(), 0);

    RecentFiles list;
    QVERIFY(list.add(QStringLiteral("/data/Work.qmz")));
    // Paths that differ just in upper and lower case count as one entry, and an empty path is not
    // taken; add() returns false for both.
    QVERIFY(!list.add(QStringLiteral("/DATA/work.QMZ")));
    QVERIFY(!list.add(QString()));
}

// Every start opens the file of last time; saving the same settings again would wait for the disk
// after the open is otherwise done.
void tst_QmDatabase::reopeningTheLastFileLeavesTheSettingsAlone()
{
    const QString a = smallFile(path(QStringLiteral("a.qmz")));
    const QString b = smallFile(path(QStringLiteral("b.qmz")));
    const QByteArray ini = FileNameBytes::encode(m_db->settingsPath());
    // The inode tells whether the settings file was written: a save puts a new file in its place,
    // as the check after opening b shows. 0 stands for a file that could not be looked up.
    auto inode = [&] { struct stat st; return ::stat(ini.constData(), &st) == 0 ? st.st_ino : ino_t(0); };
    QCOMPARE(m_db->openDatabase(a), QmDatabase::OpenResult::Opened);
    const ino_t first = inode();
    QVERIFY(first != 0);
    QCOMPARE(m_db->openDatabase(a), QmDatabase::OpenResult::Opened);
    QCOMPARE(inode(), first);
    QCOMPARE(m_db->openDatabase(b), QmDatabase::OpenResult::Opened);
    QVERIFY(inode() != first);
    QCOMPARE(IniFile(m_db->settingsPath()).readString("Database", "LastPath"), b);
}

void tst_QmDatabase::readOnlyByPermissionBits()
{
    // Period 1 lasts 30 seconds and would be purged, period 2 is still running and would be ended
    // by a stop. Both give the open and the calls below a reason to write, which must not happen.
    const QString file = smallFile(path(QStringLiteral("ro.qmz")),
                                   {period(1, 1, 1, 46000.5, num(46000.5 + 30 * 1000 * msDay)),
                                    period(2, 1, 1, 46001.5, "NULL")});
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    const QByteArray before = fixture::bytes(file);
    m_db->setMinPeriod(5);
    QCOMPARE(m_db->openDatabase(file), QmDatabase::OpenResult::Opened);
    QVERIFY(m_db->isReadOnly());
    QVERIFY(!m_db->isWritable());
    QVERIFY(!m_db->reCalcWorkTime());
    QCOMPARE(m_db->startRecording(1, 1, Currency::fromDouble(50)), qint64(0));
    QVERIFY(!m_db->stopRecording());
    m_db->closeDatabase(1, 1);
    QCOMPARE(fixture::bytes(file), before);   // no purge, no totals, no selection stored
    QCOMPARE(m_boxes->count(), 0);
}

void tst_QmDatabase::openUpgradesOldFiles()
{
    // A file from before the version table: upgraded on opening, told once.
    const QString old = smallFile(path(QStringLiteral("old.qmz")), {"DROP TABLE dbVer", "DROP TABLE dbQmCategory", "DELETE FROM dbQmPriorities",
                                                                   "DROP INDEX ixPeriodsTask", "DROP INDEX ixPeriodsOpen",
                                                                   "DROP INDEX ixPeriodsSpan", "DROP INDEX ixPeriodsProjectTask",
                                                                   "CREATE INDEX ixPeriodsProject ON dbQmPeriods (iLinkToProjectCode)"});
    QCOMPARE(m_db->openDatabase(old), QmDatabase::OpenResult::Opened);
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().title, QStringLiteral("Database upgraded to latest verison"));
    QCOMPARE(sqlValue(m_db->database(), "SELECT iVersion FROM dbVer").toInt(), 7);
    QCOMPARE(sqlValue(m_db->database(), "SELECT count(*) FROM dbQmPriorities").toInt(), 5);
    // The speed indexes an old file lacks are made on its first writable open: those of a new file.
    const auto indexes = [](const QSqlDatabase &db) {
        QStringList names;
        // sql IS NOT NULL leaves out the indexes SQLite makes by itself for keys; those have names
        // of their own and no CREATE text.
        QSqlQuery q = sqlExec(db, "SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name");
        while (q.next())
            names << q.value(0).toString();
        return names;
    };
    const QStringList upgraded = indexes(m_db->database());
    m_db->closeConnection();
    QCOMPARE(m_db->openDatabase(smallFile(path(QStringLiteral("new.qmz")), {})), QmDatabase::OpenResult::Opened);
    QCOMPARE(upgraded, indexes(m_db->database()));
    QVERIFY(upgraded.contains("ixPeriodsSpan"));
    m_db->closeConnection();

    // The same file read-only cannot get its version table: a clear message, nothing open.
    const QString ro = smallFile(path(QStringLiteral("old-ro.qmz")), {"DROP TABLE dbVer"});
    QVERIFY(QFile::setPermissions(ro, QFile::ReadOwner));
    const QByteArray before = fixture::bytes(ro);
    // The spy starts after the two good opens, so 0 speaks of the read-only file alone. The box
    // count of 2 includes the upgrade message from above.
    QSignalSpy connected(m_db, &QmDatabase::connected);
    QCOMPARE(m_db->openDatabase(ro), QmDatabase::OpenResult::Failed);
    QVERIFY(!m_db->isConnected());
    QCOMPARE(connected.count(), 0);
    QCOMPARE(m_boxes->count(), 2);
    QVERIFY2(m_boxes->last().text.contains(QStringLiteral("is read-only and needs an upgrade")),
             qPrintable(m_boxes->last().text));
    QCOMPARE(fixture::bytes(ro), before);
}

void tst_QmDatabase::failedOpenLeavesTheUpgradeUndone()
{
    // Ours, from before the version table, but its periods lack a column the totals need: the
    // open fails after the upgrade ran, and the upgrade goes with it.
    const QString file = path(QStringLiteral("broken-old.qmz"));
    const QString good = smallFile(path(QStringLiteral("good.qmz")));
    // The missing column is dtEndTime of dbQmPeriods. sDescription is there because a step of the
    // upgrade needs it, and the failure must come after the upgrade.
    fixture::exec(file, {"CREATE TABLE dbQmProjects (iCode INTEGER PRIMARY KEY, sProjectName TEXT, dtWorkTime REAL)",
                         "CREATE TABLE dbQmTasks (iCode INTEGER PRIMARY KEY, iLinkToProjectCode INTEGER, dtWorkTime REAL)",
                         "CREATE TABLE dbQmPeriods (iCode INTEGER PRIMARY KEY, iLinkToProjectCode INTEGER, "
                         "iLinkToTaskCode INTEGER, dtBeginTime REAL, sDescription TEXT)",
                         "CREATE TABLE dbQmCustomers (iCode INTEGER PRIMARY KEY)",
                         "CREATE TABLE dbQmCompany (iCode INTEGER PRIMARY KEY, sCompanyName TEXT)",
                         "CREATE TABLE dbQmserial1 (sTableName TEXT PRIMARY KEY, iAutoNumber INTEGER)",
                         "CREATE TABLE dbQmserial2 (sTableName TEXT, iAutoNumber INTEGER)",
                         "INSERT INTO dbQmProjects VALUES (1, 'Keep', 0)"});
    QCOMPARE(m_db->openDatabase(good), QmDatabase::OpenResult::Opened);
    const QByteArray before = fixture::bytes(file);
    QCOMPARE(m_db->openDatabase(file), QmDatabase::OpenResult::Failed);
    QCOMPARE(m_db->connection().path(), good);
    QCOMPARE(m_boxes->count(), 1);   // the failure only: no "upgraded" box
    QVERIFY2(m_boxes->last().text.contains(QStringLiteral("could not be opened")), qPrintable(m_boxes->last().text));
    QCOMPARE(fixture::bytes(file), before);
    QCOMPARE(fixture::query(file, "SELECT count(*) FROM sqlite_master WHERE name IN ('dbVer', 'dbQmPriorities')"),
             QStringLiteral("0"));
    QCOMPARE(m_db->databasePath(), good);
}

void tst_QmDatabase::readOnlyFileThatNeedsAnUpgrade_data()
{
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("opens");
    QTest::newRow("version 2") << 2 << false;
    QTest::newRow("version 5") << 5 << false;
    QTest::newRow("version 6") << 6 << false;
    // Version 0 is not a stored number here: it stands for a dbVer without a row, which the
    // upgrader leaves alone, so there is nothing to write and the file opens.
    QTest::newRow("empty version table: used as it is") << 0 << true;
    QTest::newRow("version 7") << 7 << true;
}

void tst_QmDatabase::readOnlyFileThatNeedsAnUpgrade()
{
    QFETCH(int, version);
    QFETCH(bool, opens);
    const QString file = smallFile(path(QStringLiteral("ro-v%1.qmz").arg(version)),
                                   {version ? QStringLiteral("UPDATE dbVer SET iVersion = %1").arg(version)
                                            : QStringLiteral("DELETE FROM dbVer")});
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
    const QByteArray before = fixture::bytes(file);
    QCOMPARE(m_db->openDatabase(file), opens ? QmDatabase::OpenResult::Opened : QmDatabase::OpenResult::Failed);
    QCOMPARE(m_db->isConnected(), opens);
    if (opens) {
        QCOMPARE(m_boxes->count(), 0);
    } else {
        QCOMPARE(m_boxes->count(), 1);
        QVERIFY2(m_boxes->last().text.contains(QStringLiteral("is read-only and needs an upgrade. Cannot open it.")),
                 qPrintable(m_boxes->last().text));
    }
    m_db->closeConnection();
    QCOMPARE(fixture::bytes(file), before);
}

void tst_QmDatabase::purgeBoundaries_data()
{
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QString>("kept");
    // A minimum of 0 switches the purge off: even period 4 with no length stays.
    QTest::newRow("off") << 0 << "1,2,3,4,5,6,7";
    // A period as long as the minimum goes too: 60000 ms (1), 59999 ms (2) and 0 ms (4) are
    // removed, 60001 ms (3) stays.
    QTest::newRow("1 minute") << 1 << "3,5,6,7";
    // Period 3 and period 7 with its exact 120000 ms now go as well. Periods 5 and 6 stay at both
    // limits: one has no end yet, the other ends before it begins.
    QTest::newRow("2 minutes") << 2 << "5,6";
}

void tst_QmDatabase::purgeBoundaries()
{
    QFETCH(int, minimum);
    QFETCH(QString, kept);
    const double b = 46000.4;   // a begin whose minutes are not exact in binary
    // The times are doubles, where b + 60000 * msDay is not sure to lie exactly a minute from b;
    // the purge has to count in a way that still tells 60000 from 60001 ms.
    const QString file = smallFile(path(QStringLiteral("purge.qmz")), {
        period(1, 1, 1, b, num(b + 60000 * msDay)),        // exactly one minute
        period(2, 1, 1, b, num(b + 59999 * msDay)),        // just under
        period(3, 1, 1, b, num(b + 60001 * msDay)),        // just over
        period(4, 1, 1, b, num(b)),                        // zero length
        period(5, 1, 1, b, "NULL"),                        // still running
        period(6, 1, 2, b, num(b - 30000 * msDay)),        // end before begin: the user's data
        period(7, 1, 2, b, num(b + 120000 * msDay)),       // exactly two minutes
    });
    m_db->setMinPeriod(minimum);
    QCOMPARE(m_db->openDatabase(file), QmDatabase::OpenResult::Opened);
    m_db->closeConnection();
    QCOMPARE(fixture::query(file, "SELECT iCode FROM dbQmPeriods ORDER BY iCode"), kept);
}

void tst_QmDatabase::totalsWithReversedAndRunningPeriods()
{
    // Task 2 belongs to project 1, but period 5 files four of its hours under project 2; this
    // parts the sums by task from the sums by project.
    const QString file = smallFile(path(QStringLiteral("totals.qmz")), {
        period(1, 1, 1, 46000.25, num(46000.25 + 2 * hour)),
        period(2, 1, 1, 46001.5, num(46001.5 - 0.5 * hour)),   // reversed: counts half an hour
        period(3, 1, 1, 46002.5, "NULL"),                      // running: does not count
        period(4, 1, 2, 46003.5, num(46003.5 + 1 * hour)),
        period(5, 2, 2, 46004.5, num(46004.5 + 4 * hour)),     // task 2 filed under project 2
    });
    QCOMPARE(m_db->openDatabase(file), QmDatabase::OpenResult::Opened);
    m_db->closeConnection();
    // By task: 2 + 0.5 = 2.5 hours for task 1, and 1 + 4 = 5 for task 2. The running period 3 adds
    // nothing.
    QCOMPARE(value(file, "SELECT dtWorkTime FROM dbQmTasks WHERE iCode = 1"), 2.5);
    QCOMPARE(value(file, "SELECT dtWorkTime FROM dbQmTasks WHERE iCode = 2"), 5.0);
    QCOMPARE(fixture::query(file, "SELECT dtWorkTime FROM dbQmTasks WHERE iCode = 3"), QStringLiteral("0"));
    // By the project written in the period: 2 + 0.5 + 1 = 3.5 for project 1, and period 5 alone, 4
    // hours, for project 2.
    QCOMPARE(value(file, "SELECT dtWorkTime FROM dbQmProjects WHERE iCode = 1"), 3.5);
    QCOMPARE(value(file, "SELECT dtWorkTime FROM dbQmProjects WHERE iCode = 2"), 4.0);
}

// What the reports run before the Total Times Listing: totals that went stale while the file was
// open are recomputed in both tables.
void tst_QmDatabase::reCalcWorkTimeMendsStaleTotals()
{
    const QString file = smallFile(path(QStringLiteral("one.qmz")), {period(1, 1, 1, 46000.25, num(46000.25 + hour))});
    QCOMPARE(m_db->openDatabase(file), QmDatabase::OpenResult::Opened);
    sqlExec(m_db->database(), "UPDATE dbQmTasks SET dtWorkTime = 7");
    sqlExec(m_db->database(), "UPDATE dbQmProjects SET dtWorkTime = 7");
    // Connected after the open, which may announce totals itself; the one signal counted is from
    // reCalcWorkTime.
    QSignalSpy totals(m_db->changes(), &QmDataChanges::totalsChanged);
    QVERIFY(m_db->reCalcWorkTime());
    QCOMPARE(value(file, "SELECT dtWorkTime FROM dbQmProjects WHERE iCode = 1"), 1.0);
    QCOMPARE(value(file, "SELECT dtWorkTime FROM dbQmTasks WHERE iCode = 1"), 1.0);
    QCOMPARE(fixture::query(file, "SELECT dtWorkTime FROM dbQmTasks WHERE iCode = 2"), QStringLiteral("0"));
    QCOMPARE(totals.count(), 1);
}

void tst_QmDatabase::closeStoresTheSelection()
{
    const QString file = smallFile(path(QStringLiteral("close.qmz")));
    QCOMPARE(m_db->openDatabase(file), QmDatabase::OpenResult::Opened);
    QSignalSpy disconnected(m_db, &QmDatabase::disconnected);
    m_db->closeDatabase(2, 0);
    QVERIFY(!m_db->isConnected());
    QCOMPARE(disconnected.count(), 1);
    QCOMPARE(fixture::query(file, "SELECT iCode || ' ' || iProjectID || ' ' || iTaskID FROM dbQmCompany"),
             QStringLiteral("0 2 0"));
    QCOMPARE(m_db->openDatabase(file), QmDatabase::OpenResult::Opened);
    QCOMPARE(m_db->companyProjectId(), qint64(2));
    m_db->closeDatabase(1, 3);
    // Without a WHERE this would also show a second row, so it proves that the later close updated
    // the row and did not add one.
    QCOMPARE(fixture::query(file, "SELECT iProjectID || ' ' || iTaskID FROM dbQmCompany"), QStringLiteral("1 3"));
    QCOMPARE(m_db->databasePath(), file);   // kept for Save As
    QCOMPARE(m_boxes->count(), 0);
}

void tst_QmDatabase::namesThatAreNotText_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("folder 0xFF") << QByteArray("in\xFF") << QByteArray("data.qmz");
    QTest::newRow("lead byte without its second") << QByteArray("\xC3") << QByteArray("w\xC3.qmz");
    // 0x28 cannot follow 0xC3, and ED A0 80 would be a surrogate, which UTF-8 does not allow.
    QTest::newRow("bad continuation, encoded surrogate") << QByteArray("x") << QByteArray("\xC3\x28\xED\xA0\x80.qmz");
    // Valid text, but risky where a path is turned into a URI: %41 would become A, and ?mode=ro
    // would be read as an option that opens the file read-only. The isWritable() check catches
    // that.
    QTest::newRow("URI characters kept as written") << QByteArray("%41 ?#") << QByteArray("a%2Fb?mode=ro#.qmz");
}

// A data file whose folder or name is not UTF-8 opens, takes writes, closes and reopens under its
// real name, is remembered, and is named readably in messages.
void tst_QmDatabase::namesThatAreNotText()
{
    QFETCH(QByteArray, folder);
    QFETCH(QByteArray, name);
    const QByteArray dir = QFile::encodeName(m_dir->path()) + '/' + folder;
    // The folder is made and the file renamed with the system's own calls on bytes, as the names
    // cannot go through a plain QString conversion unharmed.
    QCOMPARE(::mkdir(dir.constData(), 0700), 0);
    const QByteArray raw = dir + '/' + name;
    QCOMPARE(::rename(QFile::encodeName(smallFile(path(QStringLiteral("made.qmz")))).constData(), raw.constData()), 0);
    // decode() gives a QString that can be turned back into the same bytes; from here on the test
    // uses that spelling, as the program would.
    const QString file = FileNameBytes::decode(raw);

    QCOMPARE(m_db->openDatabase(file), QmDatabase::OpenResult::Opened);
    QVERIFY(m_db->isWritable());
    QCOMPARE(m_db->databasePath(), file);
    m_db->closeDatabase(2, 3);
    m_db->saveRecentFiles();
    // Exactly one entry: no second file under an altered name was created, and no journal was
    // left.
    QCOMPARE(FileNameBytes::entryNames(FileNameBytes::decode(dir)), QStringList{FileNameBytes::decode(name)});

    // A second QmDatabase on the same settings file plays the next start of the program, so the
    // name has to survive the trip through the ini file.
    QmDatabase next;
    next.setSettingsPath(m_db->settingsPath());
    next.loadRecentFiles();
    QCOMPARE(next.recentFiles(), QStringList{file});
    QCOMPARE(IniFile(m_db->settingsPath()).readString("Database", "LastPath"), file);
    QCOMPARE(next.openDatabase(file), QmDatabase::OpenResult::Opened);
    QCOMPARE(next.companyProjectId(), qint64(2));
    next.closeDatabase(1, 1);
    QCOMPARE(m_boxes->count(), 0);

    // Save As from it to another name that is not text, and from there to a plain name.
    const QString copy = FileNameBytes::decode(dir + "/copy\xFE" + name);
    QCOMPARE(next.openDatabase(file), QmDatabase::OpenResult::Opened);
    QCOMPARE(next.saveAs(copy), QmDatabase::SaveAsResult::Saved);
    QCOMPARE(next.databasePath(), copy);
    const QString plain = path(QStringLiteral("plain.qmz"));
    // Each Save As moves next on to the copy, so the second one copies from the odd name to the
    // plain one.
    QCOMPARE(next.saveAs(plain), QmDatabase::SaveAsResult::Saved);
    QCOMPARE(next.databasePath(), plain);
    next.closeDatabase(1, 1);
    QVERIFY(FileNameBytes::entryNames(FileNameBytes::decode(dir)).contains(FileNameBytes::decode("copy\xFE" + name)));
    QCOMPARE(m_boxes->count(), 0);

    const QByteArray junk = dir + "/junk\xFF";
    QFile out;
    QVERIFY(out.open(::open(junk.constData(), O_CREAT | O_WRONLY, 0600), QIODevice::WriteOnly, QFileDevice::AutoCloseHandle));
    QVERIFY(out.write("not data") == 8);
    out.close();
    QCOMPARE(next.openDatabase(FileNameBytes::decode(junk)), QmDatabase::OpenResult::Failed);
    QCOMPARE(m_boxes->last().text, "The file \"" + FileNameBytes::readable(FileNameBytes::decode(junk))
                                       + "\" is not a Quillmark data file. Nothing was opened.");
}

void tst_QmDatabase::recentFilesKeepGaps()
{
    const QString b = smallFile(path(QStringLiteral("b.qmz")));
    const QString c = smallFile(path(QStringLiteral("c.qmz")));
    const QString d = smallFile(path(QStringLiteral("d.qmz")));
    {
        IniFile ini(m_db->settingsPath());
        // Key 0 names a missing file and key 4 is empty; neither is loaded, and the two that
        // remain move up to places 0 and 1.
        ini.writeString("MRU", "0", path(QStringLiteral("gone.qmz")));
        ini.writeString("MRU", "3", b);
        ini.writeString("MRU", "4", QString());
        ini.writeString("MRU", "7", c);
        ini.writeString("Other", "Keep", "1");
        QVERIFY(ini.save());
    }
    QSignalSpy changed(m_db, &QmDatabase::recentFilesChanged);
    m_db->loadRecentFiles();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(m_db->recentFiles(), (QStringList{b, c}));
    m_db->addRecentFile(d);
    // c vanishes after it was loaded, so it is still in the list but is left out when saving.
    QVERIFY(QFile::remove(c));
    m_db->saveRecentFiles();
    IniFile ini(m_db->settingsPath());
    // Keys are the places in the list: b, c, d have 0, 1, 2, and skipping c leaves a gap at 1. The
    // old keys 3, 4 and 7 are gone, so the section is rewritten whole.
    QCOMPARE(ini.readSection("MRU"), (QStringList{"0", "2"}));
    QCOMPARE(ini.readString("MRU", "0"), b);
    QCOMPARE(ini.readString("MRU", "2"), d);
    QCOMPARE(ini.readString("Other", "Keep"), QStringLiteral("1"));
}

// The data layer shows no window: the recent files' save returns its failure, the open's last path
// is announced; the settings file stays as it was.
void tst_QmDatabase::failedSettingsSavesGoToTheCaller()
{
    const QString file = smallFile(path(QStringLiteral("a.qmz")));
    const QString ini = m_db->settingsPath();
    // Written as another program would; a folder stands where the first save keeps such a file.
    const QByteArray text = "[MRU]\n0=/old.qmz\n";
    {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(text), qint64(text.size()));
    }
    // The folder has something in it, so it cannot simply be replaced by a file of that name.
    QVERIFY(QDir().mkpath(ini + ".bak/kept"));
    // A trial save gives the error text to expect, which keeps the test free of the system's
    // wording.
    IniFile probe(ini);
    QVERIFY(!probe.save());
    const QString reason = probe.errorString();
    QVERIFY(!reason.isEmpty());

    QSignalSpy notSaved(m_db, &QmDatabase::settingsNotSaved);
    // The file itself opens all the same: settings that cannot be saved are reported by signal and
    // do not fail the open.
    QCOMPARE(m_db->openDatabase(file), QmDatabase::OpenResult::Opened);
    QCOMPARE(notSaved.count(), 1);
    QCOMPARE(notSaved.first(), (QVariantList{ini, reason}));
    QString error;
    QVERIFY(!m_db->saveRecentFiles(&error));
    QCOMPARE(error, reason);
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(fixture::bytes(ini), text);
}

void tst_QmDatabase::saveAsOntoItselfKeepsTheFile_data()
{
    QTest::addColumn<QString>("spelling");
    QTest::newRow("same path") << "";
    QTest::newRow("dot segment and blanks") << "./";
}

void tst_QmDatabase::saveAsOntoItselfKeepsTheFile()
{
    QFETCH(QString, spelling);
    const QString file = smallFile(path(QStringLiteral("self.qmz")), {period(1, 1, 1, 46000.25, num(46000.25 + hour))});
    QCOMPARE(m_db->openDatabase(file), QmDatabase::OpenResult::Opened);
    // Save As works from the remembered path, so it can run with no connection open.
    m_db->closeConnection();
    const QByteArray before = fixture::bytes(file);
    // For the second row the target is two blanks, the folder, /./self.qmz and a blank. It must
    // still be recognised as the source, or copying could destroy the data while reading it.
    const QString target = QStringLiteral("  ") + m_dir->path() + QLatin1Char('/') + spelling + QStringLiteral("self.qmz ");
    QCOMPARE(m_db->saveAs(target), QmDatabase::SaveAsResult::CopyFailed);
    QVERIFY(!m_db->isConnected());
    QCOMPARE(fixture::bytes(file), before);
    QCOMPARE(m_boxes->count(), 1);
    QVERIFY(m_boxes->last().text.startsWith(QStringLiteral("Database Save Issue: The directory or file ")));
}

void tst_QmDatabase::saveAsCopiesAndOpensTheCopy()
{
    const QString file = smallFile(path(QStringLiteral("src.qmz")), {period(1, 1, 1, 46000.25, num(46000.25 + hour))});
    const QString target = path(QStringLiteral("copy.qmz"));
    QFile old(target);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("an older file the user chose to replace");
    old.close();
    QCOMPARE(m_db->openDatabase(file), QmDatabase::OpenResult::Opened);
    QCOMPARE(m_db->saveAs(target), QmDatabase::SaveAsResult::Saved);
    QVERIFY(m_db->isConnected());
    QCOMPARE(m_db->databasePath(), target);
    QCOMPARE(sqlValue(m_db->database(), "SELECT count(*) FROM dbQmPeriods").toInt(), 1);
    m_db->closeConnection();
    // The copy has been opened by now, and source and copy are still equal byte for byte, so
    // opening it wrote nothing the source did not have.
    QCOMPARE(fixture::bytes(target), fixture::bytes(file));
    QCOMPARE(m_db->recentFiles(), (QStringList{file, target}));
    QCOMPARE(m_boxes->count(), 0);
}

void tst_QmDatabase::saveAsRefusals()
{
    const QString file = smallFile(path(QStringLiteral("refuse.qmz")));
    QCOMPARE(m_db->openDatabase(file), QmDatabase::OpenResult::Opened);

    // Target folder missing: the message names the source, as the users know it.
    QCOMPARE(m_db->saveAs(path(QStringLiteral("no/such/folder/x.qmz"))), QmDatabase::SaveAsResult::NoTargetFolder);
    QCOMPARE(m_boxes->last().text, "The Database File \"" + file + "\" is non-existent. Cannot SaveAs.");
    // A refused Save As leaves no file open, though the path is remembered; the cases below go on
    // from that path.
    QVERIFY(!m_db->isConnected());

    // In use by another connection.
    {
        SqlConnection reader;
        QVERIFY(reader.open(file, true));
        // BEGIN alone takes no lock; the SELECT after it does, and the open transaction holds it.
        // So one reader is enough to refuse Save As.
        sqlExec(reader.database(), "BEGIN");
        sqlExec(reader.database(), "SELECT count(*) FROM dbQmProjects");
        QCOMPARE(m_db->saveAs(path(QStringLiteral("x.qmz"))), QmDatabase::SaveAsResult::SourceInUse);
        QCOMPARE(m_boxes->last().text, "The Database File \"" + file + "\" is in use. Cannot SaveAs.");
        QCOMPARE(m_boxes->last().footer, QStringLiteral("Someone else or another application is using this File. "
                                                        "All users need to close this file before SaveAs"));
    }

    // A read-only target is not replaced.
    const QString ro = path(QStringLiteral("ro-target.qmz"));
    QFile t(ro);
    QVERIFY(t.open(QIODevice::WriteOnly));
    t.write("keep");
    t.close();
    QVERIFY(QFile::setPermissions(ro, QFile::ReadOwner));
    QCOMPARE(m_db->saveAs(ro), QmDatabase::SaveAsResult::CopyFailed);
    QCOMPARE(fixture::bytes(ro), QByteArray("keep"));

    // Read-only source.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner));
    QCOMPARE(m_db->saveAs(path(QStringLiteral("y.qmz"))), QmDatabase::SaveAsResult::SourceReadOnly);
    QCOMPARE(m_boxes->last().text, "The Database File \"" + file + "\" is read-only. Cannot SaveAs.");

    // Source gone.
    QVERIFY(QFile::remove(file));
    QCOMPARE(m_db->saveAs(path(QStringLiteral("z.qmz"))), QmDatabase::SaveAsResult::NoSource);
    QCOMPARE(m_boxes->last().text, "The Database File \"" + file + "\" does not exist. Cannot save Database.");
    QVERIFY(!QFile::exists(path(QStringLiteral("x.qmz"))));
    QVERIFY(!QFile::exists(path(QStringLiteral("y.qmz"))));
    QVERIFY(!m_db->isConnected());
}

void tst_QmDatabase::startAndStop()
{
    // The fake clock stands at 09:00 and period 1 began at 08:00 by it, so the lengths below are
    // exact.
    const QDateTime nine(QDate(2026, 11, 2), QTime(9, 0), Qt::LocalTime);
    FakeClockGuard clock(nine);
    const double eight = toOleDate(nine.addSecs(-3600));
    const QString file = smallFile(path(QStringLiteral("rec.qmz")), {period(1, 2, 3, eight, "NULL")});
    QCOMPARE(m_db->openDatabase(file), QmDatabase::OpenResult::Opened);

    const qint64 code = m_db->startRecording(1, 2, Currency::fromDouble(42.5));
    // The number smallFile() wrote to dbQmserial1 is handed out as it is, then 101 follows further
    // down.
    QCOMPARE(code, qint64(100));
    const QSqlDatabase db = m_db->database();
    // The period running on another task ends at the clock's now, and its totals follow.
    QCOMPARE(fromOleDate(sqlValue(db, "SELECT dtEndTime FROM dbQmPeriods WHERE iCode = 1").toDouble()), WallClock(nine));
    QCOMPARE(hours(sqlValue(db, "SELECT dtWorkTime FROM dbQmTasks WHERE iCode = 3").toDouble()), 1.0);
    QCOMPARE(hours(sqlValue(db, "SELECT dtWorkTime FROM dbQmProjects WHERE iCode = 2").toDouble()), 1.0);
    QSqlQuery row = sqlExec(db, "SELECT iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime IS NULL, bTrack, "
                                "bPayable, bPaidup, fBilling, sDescription FROM dbQmPeriods WHERE iCode = 100");
    QVERIFY(row.next());
    QCOMPARE(row.value(0).toInt(), 1);
    QCOMPARE(row.value(1).toInt(), 2);
    QCOMPARE(fromOleDate(row.value(2).toDouble()), WallClock(nine));
    QCOMPARE(row.value(3).toInt(), 1);
    QCOMPARE(row.value(4).toInt(), 0);
    // bPayable and bPaidup are both 1, as task 2 has them in smallFile(); fBilling is the 42.5
    // passed in, and the description starts as a single blank.
    QCOMPARE(row.value(5).toInt(), 1);
    QCOMPARE(row.value(6).toInt(), 1);
    QCOMPARE(row.value(7).toDouble(), 42.5);
    QCOMPARE(row.value(8).toString(), QStringLiteral(" "));
    // A SELECT that is still active can hold its lock on the file; it is ended before the next
    // write.
    row.finish();

    clock.advanceSecs(30 * 60);
    QVERIFY(m_db->stopRecording());
    QCOMPARE(fromOleDate(sqlValue(db, "SELECT dtEndTime FROM dbQmPeriods WHERE iCode = 100").toDouble()), WallClock(clock.now()));
    QCOMPARE(hours(sqlValue(db, "SELECT dtWorkTime FROM dbQmTasks WHERE iCode = 2").toDouble()), 0.5);
    QCOMPARE(hours(sqlValue(db, "SELECT dtWorkTime FROM dbQmProjects WHERE iCode = 1").toDouble()), 0.5);
    QCOMPARE(sqlValue(db, "SELECT count(*) FROM dbQmPeriods WHERE dtEndTime IS NULL").toInt(), 0);

    // The next Start takes the next number; Stop with nothing running changes nothing.
    QCOMPARE(m_db->startRecording(2, 3, Currency()), qint64(101));
    QVERIFY(m_db->stopRecording());
    // Returns true although nothing runs: no running period is not a failure.
    QVERIFY(m_db->stopRecording());
    QCOMPARE(m_boxes->count(), 0);
}

void tst_QmDatabase::startFailureChangesNothing()
{
    const QString file = smallFile(path(QStringLiteral("startfail.qmz")), {period(1, 1, 1, 46000.25, "NULL")});
    QCOMPARE(m_db->openDatabase(file), QmDatabase::OpenResult::Opened);
    // Without this table no number can be had for the new period, so startRecording fails part of
    // the way.
    sqlExec(m_db->database(), "DROP TABLE dbQmserial1");
    QCOMPARE(m_db->startRecording(1, 2, Currency::fromDouble(50)), qint64(0));
    QCOMPARE(m_boxes->count(), 1);
    // Period 1 must still be running: ending it and adding the new one count as one change, done
    // whole or not at all.
    QCOMPARE(sqlValue(m_db->database(), "SELECT count(*) FROM dbQmPeriods WHERE dtEndTime IS NULL").toInt(), 1);
    QCOMPARE(sqlValue(m_db->database(), "SELECT count(*) FROM dbQmPeriods").toInt(), 1);
}

void tst_QmDatabase::openNewDatabase()
{
    const QString missing = path(QStringLiteral("new & missing.qmz"));
    QCOMPARE(m_db->openNewDatabase(missing), QmDatabase::OpenResult::NoFile);
    QCOMPARE(m_boxes->last().text, "The Database File " + EscapeMessageText(missing) + " does not exist. Cannot save Database.");
    QVERIFY(m_boxes->last().title.isEmpty());

    const QString file = smallFile(path(QStringLiteral("new.qmz")),
                                   {"INSERT INTO dbQmCompany (iCode, sCompanyName, sFederalTax, sLocalTax) VALUES (0, 'N', 'F', 'L')"});
    QCOMPARE(m_db->openNewDatabase(file), QmDatabase::OpenResult::Opened);
    // One opening puts the federal tax text in twice and the local one once. Only N, F and L are
    // stored in the row, so the letters can be counted.
    QCOMPARE(m_db->reportCompanyText().count(QStringLiteral("F")), 2);
    QCOMPARE(m_db->reportCompanyText().count(QStringLiteral("L")), 1);
}

// The data layer shows nothing itself: what it says reaches the messages the program installed.
void tst_QmDatabase::messagesGoWhereTheProgramSendsThem()
{
    // Stands in for the message boxes and keeps each message as one string with bars between
    // title, text and footer. Its escaped() puts the text in angle brackets, a mark the test can
    // look for.
    struct Recorded : QmDataMessages
    {
        QStringList said;
        void inform(const QString &title, const QString &text, const QString &footer) override
        {
            said << title + '|' + text + '|' + footer;
        }
        QString escaped(const QString &text) const override { return '<' + text + '>'; }
        void dataError(const SqlError &, const QString &whatFailed) override { said << "error|" + whatFailed; }
    } recorded;
    QmDataMessages *boxes = setDataMessages(&recorded);
    QVERIFY(boxes);

    const QString bad = path(QStringLiteral("text.qmz"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("not a data file");
    f.close();
    QCOMPARE(m_db->openDatabase(bad), QmDatabase::OpenResult::Failed);
    QCOMPARE(recorded.said.size(), 1);
    // The brackets prove that the file name went through the escaped() of the installed receiver.
    QVERIFY2(recorded.said.first().contains('<' + bad + '>'), qPrintable(recorded.said.first()));

    QCOMPARE(m_db->openDatabase(smallFile(path(QStringLiteral("good.qmz")))), QmDatabase::OpenResult::Opened);
    sqlExec(m_db->database(), QStringLiteral("DROP TABLE dbQmPeriods"));
    QVERIFY(!m_db->reCalcWorkTime());
    QCOMPARE(recorded.said.last(), QString("error|The work times could not be updated."));
    QCOMPARE(m_boxes->count(), 0);

    // Given back, the boxes show the data layer's messages again.
    QCOMPARE(setDataMessages(boxes), &recorded);
    QVERIFY(!m_db->reCalcWorkTime());
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, QString("The work times could not be updated."));
}

QTEST_MAIN(tst_QmDatabase)
#include "tst_QmDatabase.moc"
