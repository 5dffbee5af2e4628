/*
 * Tests how SQLite data files are opened, queried, locked and copied through SqlConnection and its
 * helpers. Qt Test calls the private slots in declaration order, and a slot with a _data partner
 * runs once per row. Most tests build a file with makeDb, open it through SqlConnection, then
 * check results with sqlValue or expect sqlExec to throw. They share one temporary folder and the
 * process-wide ProgramClock, so files from earlier tests stay on disk and the clock has to be
 * reset between tests.
 */
#include "platform/files/SideFile.h"
#include "platform/sql/DataFileCopy.h"
#include "platform/sql/OleDate.h"
#include "platform/sql/ProgramClock.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlExec.h"

#include <QSignalSpy>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QtTest>
#include <sqlite3.h>
#include <unistd.h>

class tst_SqlConnection : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs this after each test function and data row, even a failed one, so a clock
    // source set by one test cannot leak into the next.
    void cleanup() { ProgramClock::reset(); }
    void neverCreatesAFile();
    void fileKinds_data();
    void fileKinds();
    void notADatabaseFailsAndStaysClosed();
    void readOnlyRefusesWrites();
    void heldSideFileOpensReadOnly();
    void signalsAndJournal();
    void pathWithUrlCharacters();
    void functions_data();
    void functions();
    void nowFollowsTheProgramClock();
    void savepointUndoesUnlessReleased();
    void lockedFile();
    void copyKeepsTargetWholeOnFailure();
    void keepsNoMemoryStatistics();
    void cacheOfAPassOverTheFile_data();
    void cacheOfAPassOverTheFile();

private:
    // Makes a fresh database and returns its full path; with no statements it holds one empty
    // table, t (x).
    QString makeDb(const QString &name, const QStringList &statements = {});
    // Lives as long as the test object and removes the folder with everything in it at the end.
    QTemporaryDir m_dir;
};

// Uses the plain QSQLITE driver, since SqlConnection refuses to create a missing file.
QString tst_SqlConnection::makeDb(const QString &name, const QStringList &statements)
{
    const QString path = m_dir.filePath(name);
    // Data-driven tests ask for the same name once per row; without the removal the second CREATE
    // TABLE t would fail on the old file.
    QFile::remove(path);
    {
        // The handle and the query live in this inner block because removeDatabase must not run
        // while an object still uses the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("maker"));
        db.setDatabaseName(path);
        // QVERIFY returns without a value, which a function returning QString cannot do, so a
        // broken fixture ends the whole run.
        if (!db.open())
            qFatal("cannot create fixture");
        QSqlQuery q(db);
        for (const QString &s : statements.isEmpty() ? QStringList{QStringLiteral("CREATE TABLE t (x)")} : statements)
            if (!q.exec(s))
                qFatal("fixture statement failed: %s", qPrintable(q.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("maker"));
    return path;
}

void tst_SqlConnection::neverCreatesAFile()
{
    SqlConnection conn;
    const QString path = m_dir.filePath(QStringLiteral("missing.qmz"));
    QVERIFY(!conn.open(path, false));
    // Both modes are tried before the check on disk, because SQLite by default creates a file it
    // is asked to open for writing.
    QVERIFY(!conn.open(path, true));
    QVERIFY(!QFile::exists(path));
    QVERIFY(!conn.isConnected());
}

void tst_SqlConnection::fileKinds_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("kind");
    QTest::newRow("empty") << QByteArray() << int(SqlConnection::FileKind::Other);
    QTest::newRow("text") << QByteArray("project;task;hours\n") << int(SqlConnection::FileKind::Other);
    // The length is given because the bytes start with a zero, where a plain string constructor
    // would stop and leave an empty array. It counts 4 leading bytes, 15 of text and the closing
    // zero: 20.
    QTest::newRow("jet") << QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) << int(SqlConnection::FileKind::Access);
    QTest::newRow("ace") << QByteArray("\x00\x01\x00\x00Standard ACE DB\x00", 20) << int(SqlConnection::FileKind::Access);
    // Here 15 characters, the zero that ends the SQLite header string and 4 bytes of filler make
    // 20.
    QTest::newRow("sqlite") << QByteArray("SQLite format 3\0rest", 20) << int(SqlConnection::FileKind::SQLite);
}

void tst_SqlConnection::fileKinds()
{
    QFETCH(QByteArray, content);
    QFETCH(int, kind);
    const QString path = m_dir.filePath(QStringLiteral("kind.qmz"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
    f.close();
    QCOMPARE(int(SqlConnection::fileKind(path)), kind);
    // An absent file is Missing, while the "empty" row shows that an existing file of zero length
    // is Other.
    QCOMPARE(int(SqlConnection::fileKind(path + QStringLiteral(".none"))), int(SqlConnection::FileKind::Missing));
}

void tst_SqlConnection::notADatabaseFailsAndStaysClosed()
{
    const QString path = m_dir.filePath(QStringLiteral("notes.qmz"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    SqlConnection conn;
    QSignalSpy connected(&conn, &SqlConnection::connected);
    // SQLite itself opens lazily and reads the header only at the first access, so a failure here
    // means that open really looked into the file.
    QVERIFY(!conn.open(path, false));
    QVERIFY(!conn.isConnected());
    // 26 is SQLITE_NOTADB. The error must still be readable after the failed open has left the
    // object closed.
    QCOMPARE(conn.lastError().nativeErrorCode(), QStringLiteral("26"));
    QCOMPARE(connected.count(), 0);
    QFile check(path);
    QVERIFY(check.open(QIODevice::ReadOnly));
    // The failed open was a writable one, yet it must leave the foreign file byte for byte as it
    // was.
    QCOMPARE(check.readAll(), QByteArray(4096, 'x'));
}

void tst_SqlConnection::readOnlyRefusesWrites()
{
    const QString path = makeDb(QStringLiteral("ro.qmz"));
    SqlConnection conn;
    QVERIFY(conn.open(path, true));
    QVERIFY(conn.isReadOnly());
    QVERIFY_THROWS_EXCEPTION(SqlError, sqlExec(conn.database(), QStringLiteral("INSERT INTO t VALUES (1)")));
    // The exception alone does not prove that nothing was stored, so the table is counted too.
    QCOMPARE(sqlValue(conn.database(), QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);
}

// A copy not yet placed (a restored file checked before it replaces the old one) is read through
// the handle that holds it, where the file system gives it no name; it cannot be written.
void tst_SqlConnection::heldSideFileOpensReadOnly()
{
    QFile made(makeDb(QStringLiteral("made.qmz"), {QStringLiteral("CREATE TABLE t (x)"), QStringLiteral("INSERT INTO t VALUES (7)")}));
    QVERIFY(made.open(QIODevice::ReadOnly));
    const QByteArray bytes = made.readAll();
    SideFile held;
    // create gives 0 on success; from then on held owns the handle that the bytes are written to.
    QCOMPARE(held.create(QFile::encodeName(m_dir.filePath(QStringLiteral("restored.qmz")))), 0);
    QCOMPARE(::write(held.handle(), bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    SqlConnection conn;
    // Write access is asked for here, yet the next check expects a read-only connection: the kind
    // of path decides, not only the argument.
    QVERIFY2(conn.open(QFile::decodeName(held.openPath()), false), qPrintable(conn.lastError().text()));
    QVERIFY(conn.isReadOnly());
    QCOMPARE(sqlValue(conn.database(), QStringLiteral("SELECT x FROM t")).toInt(), 7);
    QVERIFY_THROWS_EXCEPTION(SqlError, sqlExec(conn.database(), QStringLiteral("INSERT INTO t VALUES (1)")));
    conn.close();
    // The name passed to create must not have appeared in the folder, although the content was
    // readable through openPath.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("restored.qmz"))));
}

void tst_SqlConnection::signalsAndJournal()
{
    // WAL mode is stored in the database file itself, so the next connection to open it would
    // start in WAL.
    const QString path = makeDb(QStringLiteral("sig.qmz"), {QStringLiteral("PRAGMA journal_mode=WAL"),
                                                            QStringLiteral("CREATE TABLE t (x)")});
    SqlConnection conn;
    QSignalSpy connected(&conn, &SqlConnection::connected);
    QSignalSpy disconnected(&conn, &SqlConnection::disconnected);
    QVERIFY(conn.open(path, false));
    QCOMPARE(connected.count(), 1);
    // Reading "delete" shows that open has switched the file back from the WAL mode set by the
    // fixture.
    QCOMPARE(sqlValue(conn.database(), QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("delete"));
    // Opening again closes the first connection before the second opens.
    QVERIFY(conn.open(path, false));
    QCOMPARE(disconnected.count(), 1);
    QCOMPARE(connected.count(), 2);
    conn.close();
    // Closing a closed connection emits nothing: the count stays at 2, one from the reopening and
    // one from the first close.
    conn.close();
    QCOMPARE(disconnected.count(), 2);
}

void tst_SqlConnection::pathWithUrlCharacters()
{
    // In a SQLite URI, # starts the fragment, ? starts the parameters and %20 means a blank, so a
    // path passed on unescaped would name another file.
    const QString path = makeDb(QStringLiteral("a #1 ?x=%20 & b.qmz"));
    SqlConnection conn;
    QVERIFY2(conn.open(path, false), qPrintable(conn.lastError().text()));
    // The value is written in one connection and read in the next, which shows that both reached
    // the same file.
    sqlExec(conn.database(), QStringLiteral("INSERT INTO t VALUES (?)"), {42});
    conn.close();
    QVERIFY(conn.open(path, true));
    QCOMPARE(sqlValue(conn.database(), QStringLiteral("SELECT x FROM t")).toInt(), 42);
    conn.close();
    // A relative name is taken from the current folder.
    const QString before = QDir::currentPath();
    QDir::setCurrent(m_dir.path());
    // The result is kept and checked only after the folder is restored; a failing QVERIFY here
    // would return at once and leave later tests in the wrong folder.
    const bool relativeOpened = conn.open(QStringLiteral("a #1 ?x=%20 & b.qmz"), true);
    QDir::setCurrent(before);
    QVERIFY(relativeOpened);
    QCOMPARE(sqlValue(conn.database(), QStringLiteral("SELECT x FROM t")).toInt(), 42);
}

void tst_SqlConnection::functions_data()
{
    QTest::addColumn<QString>("expression");
    QTest::addColumn<QVariant>("expected");
    // 46328.75 is Monday 2026-11-02 18:00.
    QTest::newRow("day") << "Day(46328.75)" << QVariant(2);
    QTest::newRow("month") << "Month(46328.75)" << QVariant(11);
    QTest::newRow("year") << "Year(46328.75)" << QVariant(2026);
    // Days of the week count from Sunday as 1 to Saturday as 7.
    QTest::newRow("weekday monday") << "WeekDay(46328.75)" << QVariant(2);
    QTest::newRow("weekday sunday") << "WeekDay(46327)" << QVariant(1);
    // The time of day is cut off, not rounded: 46326.99 is still Saturday 2026-10-31, while
    // rounding to 46327 would give Sunday.
    QTest::newRow("weekday saturday") << "WeekDay(46326.99)" << QVariant(7);
    // In an OLE date the fraction counts forward from midnight even below zero: -1.25 is
    // 1899-12-29 06:00. Rounding down to -2 would give the 28th.
    QTest::newRow("before epoch") << "Day(-1.25)" << QVariant(29);
    // An invalid QVariant as the expected value makes functions() check for NULL instead of a
    // number.
    QTest::newRow("null") << "Day(NULL)" << QVariant();
    // Day 0 is 1899-12-30, so 2 is 1900-01-01.
    QTest::newRow("case-insensitive name") << "month(2)" << QVariant(1);
}

void tst_SqlConnection::functions()
{
    QFETCH(QString, expression);
    QFETCH(QVariant, expected);
    SqlConnection conn;
    QVERIFY(conn.open(makeDb(QStringLiteral("fn.qmz")), false));
    const QVariant v = sqlValue(conn.database(), QStringLiteral("SELECT ") + expression);
    if (expected.isValid())
        QCOMPARE(v.toInt(), expected.toInt());
    else
        QVERIFY(v.isNull());
}

void tst_SqlConnection::nowFollowsTheProgramClock()
{
    const QDateTime fixed(QDate(2026, 11, 2), QTime(9, 30, 15, 250), Qt::LocalTime);
    // The lambda holds its own copy of the time, so it stays valid after this test returns;
    // cleanup() removes it.
    ProgramClock::setSource([fixed] { return fixed; });
    SqlConnection conn;
    const QString path = makeDb(QStringLiteral("now.qmz"));
    QVERIFY(conn.open(path, false));
    const double now = sqlValue(conn.database(), QStringLiteral("SELECT Now()")).toDouble();
    // What it gives is written into the file: the whole second every editor shows.
    QCOMPARE(fromOleDate(now), WallClock(QDateTime(fixed.date(), QTime(9, 30, 15))));
    // Compared as exact doubles: the SQL function and the program must store the same bits for the
    // same moment.
    QCOMPARE(now, ProgramClock::storedNow());
    // A reconnect registers the functions again.
    conn.close();
    QVERIFY(conn.open(path, false));
    // SQL functions belong to one SQLite handle and vanish when it closes, so Now() works here
    // only if open registers them each time.
    QCOMPARE(sqlValue(conn.database(), QStringLiteral("SELECT Now()")).toDouble(), now);
}

void tst_SqlConnection::savepointUndoesUnlessReleased()
{
    SqlConnection conn;
    QVERIFY(conn.open(makeDb(QStringLiteral("sp.qmz")), false));
    const QSqlDatabase db = conn.database();
    {
        // Inner ends without release, so its destructor undoes the 2 while the 1 from outer stays.
        // Inner must be gone before outer is released, as savepoints nest.
        SqlSavepoint outer(db, QStringLiteral("outer"));
        sqlExec(db, QStringLiteral("INSERT INTO t VALUES (1)"));
        {
            SqlSavepoint inner(db, QStringLiteral("inner"));
            sqlExec(db, QStringLiteral("INSERT INTO t VALUES (2)"));
        }
        outer.release();
    }
    {
        // Never released, so leaving the block undoes the 3 even with no other savepoint around
        // it.
        SqlSavepoint dropped(db, QStringLiteral("dropped"));
        sqlExec(db, QStringLiteral("INSERT INTO t VALUES (3)"));
    }
    // Of the three inserts only the released one is left; a wrongly kept row would show up as,
    // say, "1,2".
    QCOMPARE(sqlValue(db, QStringLiteral("SELECT group_concat(x) FROM t")).toString(), QStringLiteral("1"));
}

void tst_SqlConnection::lockedFile()
{
    const QString path = makeDb(QStringLiteral("locked.qmz"));
    SqlConnection holder;
    QVERIFY(holder.open(path, false));
    // In a full run functions() has left this file behind; when this test runs alone it does not
    // exist. Neither case may count as in use.
    QVERIFY(!isDataFileInUse(m_dir.filePath(QStringLiteral("fn.qmz"))));
    // An exclusive transaction shuts out readers as well as writers, so even the first read of
    // another connection fails.
    sqlExec(holder.database(), QStringLiteral("BEGIN EXCLUSIVE"));
    QVERIFY(isDataFileInUse(path));

    SqlConnection other;
    // Set before open, because open is what has to wait; 50 ms keeps the expected failure quick.
    other.setBusyTimeout(50);
    QVERIFY(!other.open(path, false));
    // 5 is SQLITE_BUSY.
    QCOMPARE(other.lastError().nativeErrorCode(), QStringLiteral("5"));
    QVERIFY(!other.isConnected());
    sqlExec(holder.database(), QStringLiteral("ROLLBACK"));
    // The object that failed to open can be used again once the lock is gone.
    QVERIFY(other.open(path, false));
}

void tst_SqlConnection::copyKeepsTargetWholeOnFailure()
{
    const QString source = makeDb(QStringLiteral("copy-src.qmz"));
    const QString target = m_dir.filePath(QStringLiteral("copy-dst.qmz"));
    // The first copy goes to a name that does not exist yet; the failing copy below then has an
    // existing target to preserve.
    QVERIFY(copyDataFile(source, target));
    {
        SqlConnection conn;
        QVERIFY(conn.open(target, true));
        QCOMPARE(sqlValue(conn.database(), QStringLiteral("SELECT count(*) FROM t")).toInt(), 0);
    }
    // A source that cannot be read as a database leaves the target as it was.
    const QString bad = m_dir.filePath(QStringLiteral("copy-bad.qmz"));
    QFile f(bad);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(2048, 'y'));
    f.close();
    // Taken after the connection above has closed, so the later comparison covers the finished
    // file.
    const QByteArray before = [&] { QFile t(target); t.open(QIODevice::ReadOnly); return t.readAll(); }();
    QString error;
    QVERIFY(!copyDataFile(bad, target, &error));
    QVERIFY(!error.isEmpty());
    QFile t(target);
    QVERIFY(t.open(QIODevice::ReadOnly));
    QCOMPARE(t.readAll(), before);
}

void tst_SqlConnection::cacheOfAPassOverTheFile_data()
{
    QTest::addColumn<SqlConnection::Cache>("cache");
    QTest::addColumn<int>("atLeastKiB");
    QTest::addColumn<int>("atMostKiB");
    // 6 MiB read once: the working cache keeps all of it, a single pass only a recycled few pages.
    QTest::newRow("working") << SqlConnection::Cache::Working << 5 * 1024 << 17 * 1024;
    QTest::newRow("single pass") << SqlConnection::Cache::SinglePass << 0 << 640;
}

void tst_SqlConnection::cacheOfAPassOverTheFile()
{
    QFETCH(SqlConnection::Cache, cache);
    QFETCH(int, atLeastKiB);
    QFETCH(int, atMostKiB);
    const QString path = makeDb(QStringLiteral("pass.qmz"), {QStringLiteral("CREATE TABLE t (x)"),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1536) "
                       "INSERT INTO t SELECT randomblob(4000) FROM n")});
    for (const bool readOnly : {true, false}) {
        SqlConnection conn;
        QVERIFY(conn.open(path, readOnly, cache));
        // Has to visit every row and so reads each table page once, which fills the cache as far
        // as its limit allows.
        QCOMPARE(sqlValue(conn.database(), QStringLiteral("SELECT count(length(x)) FROM t")).toInt(), 1536);
        // The driver's handle is a QVariant that holds a sqlite3 pointer, so data() points to that
        // pointer and needs one more dereference. It is valid only while conn is open.
        sqlite3 *handle = *static_cast<sqlite3 *const *>(conn.database().driver()->handle().data());
        int used = 0, highwater = 0;
        // Gives the bytes of page cache held by this connection alone; the final 0 asks for no
        // reset.
        QCOMPARE(sqlite3_db_status(handle, SQLITE_DBSTATUS_CACHE_USED, &used, &highwater, 0), SQLITE_OK);
        QVERIFY2(used >= atLeastKiB * 1024 && used <= atMostKiB * 1024, qPrintable(QString::number(used / 1024)));
    }
}

// Runs with a QCoreApplication, so no display is needed. The moc include has to follow because the
// class is declared in a .cpp file.
QTEST_GUILESS_MAIN(tst_SqlConnection)
#include "tst_SqlConnection.moc"

// Counting allocations would make every connection of the process take one shared mutex, so an
// open and the damage check beside it would take turns instead of running side by side.
void tst_SqlConnection::keepsNoMemoryStatistics()
{
    SqlConnection conn;
    QVERIFY(conn.open(makeDb(QStringLiteral("stats.qmz")), false));
    // The 100000 byte value makes SQLite allocate memory, so a reading of zero means that counting
    // is off, not that nothing was used.
    sqlExec(conn.database(), QStringLiteral("INSERT INTO t SELECT zeroblob(100000)"));
    QCOMPARE(sqlite3_memory_used(), sqlite3_int64(0));
}
