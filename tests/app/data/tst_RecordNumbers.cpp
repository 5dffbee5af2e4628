/*
 * Checks how NextRecordNumber hands out record numbers from a database made from the template:
 * reusable numbers in dbQmserial2 go first, then the counter in dbQmserial1, and codes already
 * present in dbQmTasks are passed over. Qt Test runs a _data slot first and then calls its partner
 * once per row, with the row's SQL applied to the file before the connection opens. The slots
 * share only the temporary folder m_dir, where they use different file names. Other cases cover a
 * missing counter table, a read-only file and the upper limit of 2147483647.
 */
#include "tests/app/data/DataFixture.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlExec.h"
#include "app/data/RecordNumbers.h"

#include <QTemporaryDir>

class tst_RecordNumbers : public QObject
{
    Q_OBJECT
private slots:
    void recordNumbers_data();
    void recordNumbers();
    void recordNumberErrorsPropagate();
    void recordNumbersStayWithin32Bits_data();
    void recordNumbersStayWithin32Bits();

private:
    // Removed with the test object, so files from one row stay in place while later rows run.
    QTemporaryDir m_dir;
};

void tst_RecordNumbers::recordNumbers_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QString>("key");
    // The length of this list also sets how many calls the test makes, so a row that checks what
    // follows a reusable number must list one entry more.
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
    // The final 1 comes from Task's counter. Reusable numbers leave the counter alone, so after 3,
    // 7, 1 it has moved only from 1 to 2.
    QTest::newRow("reusable numbers first, smallest first")
        << QStringList{"INSERT INTO dbQmserial2 (sTableName, iAutoNumber) VALUES ('Task', 7), ('Task', 3), ('Project', 1)"}
        << "Task" << QList<qint64>{3, 7, 1} << "2|Task Table";
    QTest::newRow("key compared without case")
        << QStringList{"INSERT INTO dbQmserial2 (sTableName, iAutoNumber) VALUES ('TASK', 5)"}
        << "task" << QList<qint64>{5, 1} << "2|Task Table";
    // The counter starts at 1, which is taken, and the expected number is 41, one past the largest
    // code, not the gap at 3.
    QTest::newRow("used code skipped by the counter")
        << QStringList{"INSERT INTO dbQmTasks (iCode, iLinkToProjectCode) VALUES (1, 1), (2, 1), (40, 1)"}
        << "Task" << QList<qint64>{41, 42} << "43|Task Table";
    // 3 is in use, so 8 comes first; the counter then gives 1 because that number is free, even
    // though a higher code exists.
    QTest::newRow("used reusable number dropped")
        << QStringList{"INSERT INTO dbQmTasks (iCode, iLinkToProjectCode) VALUES (3, 1)",
                       "INSERT INTO dbQmserial2 (sTableName, iAutoNumber) VALUES ('Task', 3), ('Task', 8)"}
        << "Task" << QList<qint64>{8, 1} << "2|Task Table";
    QTest::newRow("categories past the seeded priorities") << QStringList{} << "Category"
        << QList<qint64>{6, 7} << "8|Category Table";
    // With the counter forced to 5, a result of 6 shows that 5 counts as taken by the seeded
    // priorities.
    QTest::newRow("priorities share the category counter")
        << QStringList{"UPDATE dbQmserial1 SET iAutoNumber = 5 WHERE sTableName = 'Category'"}
        << "Category" << QList<qint64>{6} << "7|Category Table";
}

void tst_RecordNumbers::recordNumbers()
{
    QFETCH(QStringList, setup);
    QFETCH(QString, key);
    QFETCH(QList<qint64>, numbers);
    QFETCH(QString, counterAfter);
    // The same file name serves all rows, so they rely on a fresh template copy: a counter left at
    // 10 by one row would break the next, which expects 1.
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

void tst_RecordNumbers::recordNumberErrorsPropagate()
{
    const QString path = m_dir.filePath(QStringLiteral("nocounters.qmz"));
    // A database without dbQmserial1 must raise SqlError and not be treated like a missing counter
    // row, which starts at 1.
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

void tst_RecordNumbers::recordNumbersStayWithin32Bits_data()
{
    QTest::addColumn<QStringList>("setup");
    QTest::addColumn<QList<qint64>>("numbers");   // handed out before the table is full
    QTest::addColumn<bool>("full");

    // Code 1 is inserted as well so that the counter's own number is taken and numbering has to go
    // past the largest code.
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
    QTest::newRow("counter a huge real")
        << QStringList{"UPDATE dbQmserial1 SET iAutoNumber = 1e300 WHERE sTableName = 'Task'"}
        << QList<qint64>{} << true;
    // None of the three is a whole number between 1 and 2147483647, so the counter supplies 1 and
    // 2.
    QTest::newRow("reusable numbers out of range are not handed out")
        << QStringList{"INSERT INTO dbQmserial2 (sTableName, iAutoNumber) VALUES ('Task', 9223372036854775806), "
                       "('Task', -9223372036854775807), ('Task', 2.5)"}
        << QList<qint64>{1, 2} << false;
}

void tst_RecordNumbers::recordNumbersStayWithin32Bits()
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
    // Saved so the last check can show that the refused call left the counter unmoved.
    const QString counter = fixture::query(path, "SELECT iAutoNumber FROM dbQmserial1 WHERE sTableName = 'Task'");
    try {
        const qint64 code = NextRecordNumber(conn.database(), "Task", "Task Table");
        QFAIL(qPrintable(QStringLiteral("handed out %1").arg(code)));
    } catch (const SqlError &e) {
        QCOMPARE(e.text().trimmed(), QString("Task Table is full: every record number up to 2147483647 is taken."));
    }
    QCOMPARE(fixture::query(path, "SELECT iAutoNumber FROM dbQmserial1 WHERE sTableName = 'Task'"), counter);
}

QTEST_MAIN(tst_RecordNumbers)
#include "tst_RecordNumbers.moc"
