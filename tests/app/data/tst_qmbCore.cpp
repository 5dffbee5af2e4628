/*
 * Tests a set of helpers: record numbers handed out from the database, work time text, rounding to
 * cents, shortcut conversion, and the folders for settings, data files and file dialogs. The
 * table-driven slots get their rows from the _data slot of the same name, which Qt Test runs
 * first. The record number tests prepare a database file, open it through SqlConnection and check
 * the numbers returned and the counter left behind. The tests of product and dialog folders set up
 * their own temporary home, so expected paths are built from that fixture. Database files go to
 * the shared folder m_dir under names that differ between tests.
 */
#include "tests/app/data/DataFixture.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlExec.h"
#include "tests/support/TempHome.h"
#include "app/data/qmbCore.h"

#include <QDir>
#include <QTemporaryDir>

class tst_qmbCore : public QObject
{
    Q_OBJECT
private slots:
    void recordNumbers_data();
    void recordNumbers();
    void recordNumberErrorsPropagate();
    void recordNumbersStayWithin32Bits_data();
    void recordNumbersStayWithin32Bits();
    void workTimeText_data();
    void workTimeText();
    void roundToCents_data();
    void roundToCents();
    void shortCutToHotKey_data();
    void shortCutToHotKey();
    void folderWritable();
    void productFolders();
    void fileDialogFolder();

private:
    QTemporaryDir m_dir;
};

void tst_qmbCore::recordNumbers_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QList<qint64>>("numbers");
    QTest::addColumn<QString>("counterAfter");   // iAutoNumber|sDescription of the key's counter row

    QTest::newRow("no counter row starts at 1")
        << QStringList{"DELETE FROM dbQmserial1 WHERE sTableName = 'Project'"} << "Project"
        << QList<qint64>{1, 2, 3} << "4|Project Table";
    QTest::newRow("template counters") << QStringList{} << "Task" << QList<qint64>{1, 2} << "3|Task Table";
    QTest::newRow("empty description gets the caller's")
        << QStringList{"UPDATE dbQmserial1 SET sDescription = '', iAutoNumber = 9 WHERE sTableName = 'Task'"}
        << "Task" << QList<qint64>{9} << "10|Task Table";
    QTest::newRow("own description kept")
        << QStringList{"UPDATE dbQmserial1 SET sDescription = 'Mine' WHERE sTableName = 'Task'"}
        << "Task" << QList<qint64>{1} << "2|Mine";
    // Project's reusable 1 must not leak into Task: the 1 at the end is from Task's own counter,
    // which therefore ends at 2.
    QTest::newRow("reusable numbers first, smallest first")
        << QStringList{"INSERT INTO dbQmserial2 (sTableName, iAutoNumber) VALUES ('Task', 7), ('Task', 3), ('Project', 1)"}
        << "Task" << QList<qint64>{3, 7, 1} << "2|Task Table";
    QTest::newRow("key compared without case")
        << QStringList{"INSERT INTO dbQmserial2 (sTableName, iAutoNumber) VALUES ('TASK', 5)"}
        << "task" << QList<qint64>{5, 1} << "2|Task Table";
    // Codes 3 to 39 are free but not used: once the counter's 1 proves taken, numbering goes on
    // after the largest code, 40.
    QTest::newRow("used code skipped by the counter")
        << QStringList{"INSERT INTO dbQmTasks (iCode, iLinkToProjectCode) VALUES (1, 1), (2, 1), (40, 1)"}
        << "Task" << QList<qint64>{41, 42} << "43|Task Table";
    // A reusable number is checked against existing codes, so 3 is discarded. The counter then
    // gives 1, since a higher code matters only when the counter's own number is taken.
    QTest::newRow("used reusable number dropped")
        << QStringList{"INSERT INTO dbQmTasks (iCode, iLinkToProjectCode) VALUES (3, 1)",
                       "INSERT INTO dbQmserial2 (sTableName, iAutoNumber) VALUES ('Task', 3), ('Task', 8)"}
        << "Task" << QList<qint64>{8, 1} << "2|Task Table";
    QTest::newRow("categories past the seeded priorities") << QStringList{} << "Category"
        << QList<qint64>{6, 7} << "8|Category Table";
    // The counter says 5 but 6 is expected, since a seeded priority already holds 5 and shares the
    // numbering with categories.
    QTest::newRow("priorities share the category counter")
        << QStringList{"UPDATE dbQmserial1 SET iAutoNumber = 5 WHERE sTableName = 'Category'"}
        << "Category" << QList<qint64>{6} << "7|Category Table";
}

void tst_qmbCore::recordNumbers()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, key);
    QFETCH(QList<qint64>, numbers);
    QFETCH(QString, counterAfter);
    // The copy must be fresh for every row, because rows reuse this file name and expect the
    // template's counters.
    const QString path = fixture::fromTemplate(m_dir.filePath(QStringLiteral("recno.qmz")));
    fixture::exec(path, setup);
    SqlConnection conn;
    QVERIFY(conn.open(path, false));
    QList<qint64> got;
    for (int i = 0; i < numbers.size(); ++i)
        got << NextRecordNumber(conn.database(), key, key.left(1).toUpper() + key.mid(1).toLower() + " Table");
    QCOMPARE(got, numbers);
    conn.close();
    QCOMPARE(fixture::query(path, "SELECT iAutoNumber || '|' || sDescription FROM dbQmserial1 WHERE sTableName = '"
                                      + key + "' COLLATE NOCASE"),
             counterAfter);
}

void tst_qmbCore::recordNumberErrorsPropagate()
{
    const QString path = m_dir.filePath(QStringLiteral("nocounters.qmz"));
    // With no counter table at all, the SQL error must reach the caller. A missing counter row is
    // different: numbering simply starts at 1.
    fixture::exec(path, {"CREATE TABLE t (x)"});
    SqlConnection conn;
    QVERIFY(conn.open(path, false));
    QVERIFY_THROWS_EXCEPTION(SqlError, NextRecordNumber(conn.database(), "Task", "Task Table"));
    // Read-only: the counter cannot move, and nothing is handed out.
    conn.close();
    const QString ro = fixture::fromTemplate(m_dir.filePath(QStringLiteral("ro-recno.qmz")));
    QVERIFY(conn.open(ro, true));
    QVERIFY_THROWS_EXCEPTION(SqlError, NextRecordNumber(conn.database(), "Task", "Task Table"));
}

void tst_qmbCore::recordNumbersStayWithin32Bits_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QList<qint64>>("numbers");   // handed out before the table is full
    QTest::addColumn<bool>("full");

    QTest::newRow("largest 64-bit code in the table")
        << QStringList{"INSERT INTO dbQmTasks (iCode, iLinkToProjectCode) VALUES (1, 1), (9223372036854775807, 1)"}
        << QList<qint64>{} << true;
    QTest::newRow("largest 32-bit code in the table")
        << QStringList{"INSERT INTO dbQmTasks (iCode, iLinkToProjectCode) VALUES (1, 1), (2147483647, 1)"}
        << QList<qint64>{} << true;
    QTest::newRow("one below the last number")
        << QStringList{"INSERT INTO dbQmTasks (iCode, iLinkToProjectCode) VALUES (1, 1), (2147483646, 1)"}
        << QList<qint64>{2147483647} << true;
    QTest::newRow("counter at the last number")
        << QStringList{"UPDATE dbQmserial1 SET iAutoNumber = 2147483647 WHERE sTableName = 'Task'"}
        << QList<qint64>{2147483647} << true;
    QTest::newRow("counter past 32 bits")
        << QStringList{"UPDATE dbQmserial1 SET iAutoNumber = 9223372036854775807 WHERE sTableName = 'Task'"}
        << QList<qint64>{} << true;
    // 1e300 fits no 64-bit integer. Such a counter must count as full and not wrap or convert to a
    // small number that could be handed out.
    QTest::newRow("counter a huge real")
        << QStringList{"UPDATE dbQmserial1 SET iAutoNumber = 1e300 WHERE sTableName = 'Task'"}
        << QList<qint64>{} << true;
    // Two values lie outside 1 to 2147483647 and 2.5 is not whole, so numbering falls through to
    // the counter.
    QTest::newRow("reusable numbers out of range are not handed out")
        << QStringList{"INSERT INTO dbQmserial2 (sTableName, iAutoNumber) VALUES ('Task', 9223372036854775806), "
                       "('Task', -9223372036854775807), ('Task', 2.5)"}
        << QList<qint64>{1, 2} << false;
}

void tst_qmbCore::recordNumbersStayWithin32Bits()
{
    QFETCH(QStringList, setup);
    QFETCH(QList<qint64>, numbers);
    QFETCH(bool, full);
    const QString path = fixture::fromTemplate(m_dir.filePath(QStringLiteral("full.qmz")));
    fixture::exec(path, setup);
    SqlConnection conn;
    QVERIFY(conn.open(path, false));
    for (qint64 expected : numbers)
        QCOMPARE(NextRecordNumber(conn.database(), "Task", "Task Table"), expected);
    if (!full)
        return;
    const QString counter = fixture::query(path, "SELECT iAutoNumber FROM dbQmserial1 WHERE sTableName = 'Task'");
    try {
        const qint64 code = NextRecordNumber(conn.database(), "Task", "Task Table");
        QFAIL(qPrintable(QStringLiteral("handed out %1").arg(code)));
    } catch (const SqlError &e) {
        QCOMPARE(e.text().trimmed(), QString("Task Table is full: every record number up to 2147483647 is taken."));
    }
    // The failed call must leave the counter as it was, so repeated attempts cannot push it
    // further.
    QCOMPARE(fixture::query(path, "SELECT iAutoNumber FROM dbQmserial1 WHERE sTableName = 'Task'"), counter);
}

void tst_qmbCore::workTimeText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Values are in days; this is one millisecond, so 500 * ms is half a second.
    const double ms = 1.0 / 86400000.0;
    QTest::newRow("zero") << 0.0 << "0h:0m:0s";
    QTest::newRow("1 day 2 h 5 min") << 1.0 + 2.0 / 24 + 5.0 / 1440 << "26h:5m:0s";
    QTest::newRow("1000 days 1 hour") << 1000.0 + 1.0 / 24 << "24001h:0m:0s";
    // Rounded to the nearest millisecond this is a full day, so it must not show as 23h:59m:59s.
    QTest::newRow("0.4 ms below a day") << 1.0 - 0.4 * ms << "24h:0m:0s";
    QTest::newRow("half a second") << 500 * ms << "0h:0m:0s";
    QTest::newRow("999 ms") << 999 * ms << "0h:0m:0s";
    QTest::newRow("59 min 59.9995 s") << 3599999.5 * ms << "1h:0m:0s";
    // A 16-bit hour count would wrap to 0h here.
    QTest::newRow("65536 hours do not wrap") << 65536.0 / 24 + 1.0 / 86400 << "65536h:0m:1s";
    // The sign stands once, in front, and the minutes stay positive: -1.5 hours is -1h:30m.
    QTest::newRow("reversed period") << -(1.5 / 24) << "-1h:30m:0s";
}

void tst_qmbCore::workTimeText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(WorkTimeText(value), text);
}

void tst_qmbCore::roundToCents_data()
{
    QTest::addColumn<qint64>("units");
    QTest::addColumn<qint64>("rounded");
    // 100 units make a cent. 12350 lies halfway between 12300 and 12400 and goes away from zero,
    // as does -12350.
    QTest::newRow("1.2350") << qint64(12350) << qint64(12400);
    QTest::newRow("-1.2350") << qint64(-12350) << qint64(-12400);
    QTest::newRow("1.2349") << qint64(12349) << qint64(12300);
    QTest::newRow("-1.2349") << qint64(-12349) << qint64(-12300);
    QTest::newRow("0.0050") << qint64(50) << qint64(100);
    QTest::newRow("-0.0050") << qint64(-50) << qint64(-100);
    QTest::newRow("0.0049") << qint64(49) << qint64(0);
    QTest::newRow("zero") << qint64(0) << qint64(0);
    QTest::newRow("whole cents stay") << qint64(123400) << qint64(123400);
}

void tst_qmbCore::roundToCents()
{
    QFETCH(qint64, units);
    QFETCH(qint64, rounded);
    QCOMPARE(RoundToCents(Currency::fromUnits(units)).units(), rounded);
}

void tst_qmbCore::shortCutToHotKey_data()
{
    QTest::addColumn<int>("shortCut");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    // The low byte is the key code and passes through unchanged; the bits above it become
    // modifiers.
    QTest::newRow("F12") << 0x7B << 0x7B << 0;
    QTest::newRow("Shift+A") << (0x2000 | 0x41) << 0x41 << 4;
    // 0x4000 and 0x8000 together give 3, and 0x2000 adds 4, so all three give 7 in the next row.
    QTest::newRow("Ctrl+Alt+Q") << (0x4000 | 0x8000 | 0x51) << 0x51 << 3;
    QTest::newRow("Ctrl+Shift+Alt+Z") << (0xE000 | 0x5A) << 0x5A << 7;
}

void tst_qmbCore::shortCutToHotKey()
{
    QFETCH(int, shortCut);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    quint16 k = 0;
    // Starts at -1 because 0 is a valid result, as for F12, so an output left unwritten would fail
    // the compare.
    int m = -1;
    ShortCutToHotKey(quint16(shortCut), k, m);
    QCOMPARE(int(k), key);
    QCOMPARE(m, modifiers);
}

void tst_qmbCore::folderWritable()
{
    QTemporaryDir dir;
    // A user's own test.txt is never touched, and the probe leaves nothing behind.
    QFile mine(dir.filePath(QStringLiteral("test.txt")));
    QVERIFY(mine.open(QIODevice::WriteOnly));
    mine.write("keep me");
    mine.close();
    QVERIFY(IsFolderWritable(dir.path()));
    QVERIFY(IsFolderWritable(dir.path() + QLatin1Char('/')));
    QCOMPARE(fixture::bytes(dir.filePath(QStringLiteral("test.txt"))), QByteArray("keep me"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("test.txt")});

    // A missing folder and a path that names a file both count as not writable.
    QVERIFY(!IsFolderWritable(dir.filePath(QStringLiteral("missing"))));
    QVERIFY(!IsFolderWritable(dir.filePath(QStringLiteral("test.txt"))));
}

void tst_qmbCore::productFolders()
{
    TempHomeFixture home;
    QVERIFY(home.isValid());
    // The expected paths end in a slash, so a file name can be appended directly, as with qmz.ini
    // below.
    const QString settings = home.configHome() + QStringLiteral("/Mintora/");
    const QString data = home.home() + QStringLiteral("/Documents/Quillmark Data Files/");

    // Only the last level is made: without the configuration folder nothing is created.
    QCOMPARE(SettingsFolder(), settings);
    QVERIFY(!QDir(settings).exists());
    QCOMPARE(SettingsIniPath(), settings + QStringLiteral("qmz.ini"));
    QVERIFY(!QFile::exists(settings + QStringLiteral("qmz.ini")));

    EnsureProductFolders();
    QVERIFY(QDir(settings).exists());
    QVERIFY(QDir(data).exists());
    QCOMPARE(DataFilesFolder(), data);

    const QString ini = SettingsIniPath();
    // A new ini holds just the UTF-16 little-endian byte order mark, 2 bytes.
    QCOMPARE(fixture::bytes(ini), QByteArray("\xFF\xFE"));
    QFile f(ini);
    QVERIFY(f.open(QIODevice::Append));
    // The length is given because the text holds zero bytes, at which a plain C string would end.
    f.write(QByteArray("[\0G\0]\0", 6));
    f.close();
    SettingsIniPath();   // an existing file is left alone
    // 2 bytes of mark plus the 6 appended; a file written anew would have 2.
    QCOMPARE(fixture::bytes(ini).size(), 8);

    // Removes the settings folder but not its parent, which is what lets SettingsFolder make it
    // again.
    QVERIFY(QDir(settings).removeRecursively());
    QCOMPARE(SettingsFolder(), settings);   // one missing level is made again
    QVERIFY(QDir(settings).exists());
}

// A file dialog starts in a folder of the user's files, never in the process's working folder.
void tst_qmbCore::fileDialogFolder()
{
    TempHomeFixture home;
    EnsureProductFolders();
    const QString data = DataFilesFolder();
    const QString folder = m_dir.path();
    const QString file = folder + QStringLiteral("/work.qmz");
    QCOMPARE(FileDialogFolder(QString(), QString()), data);
    // No test creates work.qmz, so the result depends on its folder existing, not on the file
    // itself.
    QCOMPARE(FileDialogFolder(file, QString()), folder);
    QCOMPARE(FileDialogFolder(QString(), file), folder);
    QCOMPARE(FileDialogFolder(folder, QString()), folder);
    // A vanished folder or a bare name is passed over.
    QCOMPARE(FileDialogFolder(folder + QStringLiteral("/gone/old.qmz"), file), folder);
    // A bare name has no folder part and would otherwise resolve to the working folder, so the
    // data folder is used.
    QCOMPARE(FileDialogFolder(QStringLiteral("work.qmz"), QString()), data);
}

QTEST_MAIN(tst_qmbCore)
#include "tst_qmbCore.moc"
