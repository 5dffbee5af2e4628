/*
 * Exercises the lookup store against a real database file, rebuilt before each data row so that no
 * case sees another's writes. init() seeds the file and opens the connection that the store and
 * the readers share, and cleanup() drops both. Each test builds a store for one table, writes
 * through it or takes numbers from it, and watches the change signal with a spy. The write tests
 * then flatten the tables into short strings and compare these with expected ones, so a cascade
 * that reaches too far shows up as well as one that is missed.
 */
#include "app/data/QmDataChanges.h"
#include "app/data/QmLookupStore.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlExec.h"
#include "tests/app/data/DataFixture.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// Lets addColumn and QFETCH carry the enum through Qt's metatype system.
Q_DECLARE_METATYPE(TLookupTable)

// Writes of the company row, customers, categories and priorities on a small file whose projects,
// tasks and periods name them.
class tst_QmLookupStore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void writesAndCascades_data();
    void writesAndCascades();
    void failedWriteChangesNothing_data();
    void failedWriteChangesNothing();
    void recordNumbers_data();
    void recordNumbers();

private:
    // Usable only after init() has set the connection and the change object it passes on.
    QmLookupStore store(TLookupTable table);
    QString rows(TLookupTable table) const;
    // Who names what: project=customer, task=category/priority, period=category ("-" for none).
    QString links() const;

    QTemporaryDir *m_dir = nullptr;
    QString m_path;
    SqlConnection *m_conn = nullptr;
    QmDataChanges *m_changes = nullptr;
};

namespace {

// Priority leaves the switch by break so that every path returns a name. A new enumerator without
// its own case would silently be taken for the priorities table.
const char *tableName(TLookupTable table)
{
    switch (table) {
    case TLookupTable::Company:
        return "dbQmCompany";
    case TLookupTable::Customers:
        return "dbQmCustomers";
    case TLookupTable::Category:
        return "dbQmCategory";
    case TLookupTable::Priority:
        break;
    }
    return "dbQmPriorities";
}

// The one text column the tests write and read back in each table. It serves both as the store's
// field list and in the SELECT of rows(), so the two can't drift apart.
QString nameField(TLookupTable table)
{
    switch (table) {
    case TLookupTable::Company:
        return QStringLiteral("sCompanyName");
    case TLookupTable::Customers:
        return QStringLiteral("sCustomerName");
    case TLookupTable::Category:
        return QStringLiteral("sColor");
    case TLookupTable::Priority:
        break;
    }
    return QStringLiteral("sPriorityName");
}

// The links that init() seeds, in the format of links(): task 12 has category 2 and priority 1,
// hence 12=2/1. Change it together with the INSERT statements there.
const QString kLinksBefore = QStringLiteral("1=1,2=2,3=1 | 11=1/1,12=2/1,21=1/2 | 1=1,2=2,3=1");

} // namespace

void tst_QmLookupStore::init()
{
    m_dir = new QTemporaryDir;
    // The file is filled before m_conn opens it, so the seed data does not pass through the
    // connection under test.
    m_path = fixture::fromTemplate(m_dir->filePath("lookup.qmz"));
    fixture::exec(m_path,
                  {"DELETE FROM dbQmCompany", "DELETE FROM dbQmCustomers", "DELETE FROM dbQmCategory",
                   "DELETE FROM dbQmPriorities", "DELETE FROM dbQmserial1 WHERE sTableName IN ('Customer', 'Category')",
                   "INSERT INTO dbQmserial1 (sTableName, sDescription, iAutoNumber) VALUES "
                   "('Customer', 'Customer Table', 40), ('Category', 'Category Table', 70)",
                   "INSERT INTO dbQmCompany (iCode, sCompanyName) VALUES (7, 'Mine')",
                   "INSERT INTO dbQmCustomers (iCode, sCustomerName) VALUES (1, 'Acme'), (2, 'Bolt'), (4, 'Idle')",
                   "INSERT INTO dbQmCategory (iCode, sColor) VALUES (1, 'Red'), (2, 'Blue')",
                   "INSERT INTO dbQmPriorities (iCode, sPriorityName) VALUES (1, 'High'), (2, 'Low')",
                   "INSERT INTO dbQmProjects (iCode, sProjectName, iLinkToCustomerCode) VALUES "
                   "(1, 'Alpha', 1), (2, 'Beta', 2), (3, 'Gamma', 1)",
                   "INSERT INTO dbQmTasks (iCode, iLinkToProjectCode, sTaskName, iCategory, iLinkToPriorityCode) "
                   "VALUES (11, 1, 'Build', 1, 1), (12, 1, 'Test', 2, 1), (21, 2, 'Ship', 1, 2)",
                   "INSERT INTO dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime, "
                   "iCategory) VALUES (1, 1, 11, 46000, 46000.5, 1), (2, 1, 12, 46000, 46000.5, 2), "
                   "(3, 2, 21, 46001, 46001.5, 1)"});
    m_conn = new SqlConnection;
    QVERIFY(m_conn->open(m_path, false));
    m_changes = new QmDataChanges;
    // Proves the seed first; otherwise a cascade test could fail, or pass, because of wrong
    // starting data.
    QCOMPARE(links(), kLinksBefore);
}

void tst_QmLookupStore::cleanup()
{
    // The connection goes before the directory, because QTemporaryDir deletes its files on
    // destruction and some platforms refuse to delete a file that is still open.
    delete m_changes;
    delete m_conn;
    delete m_dir;
}

QmLookupStore tst_QmLookupStore::store(TLookupTable table)
{
    // The field list has one entry, so the value lists given to insert and update must have
    // exactly one too.
    return QmLookupStore(m_conn->database(), *m_changes, table, {nameField(table)});
}

QString tst_QmLookupStore::rows(TLookupTable table) const
{
    QStringList out;
    // Table and column names can't be bound as SQL parameters, so they are put into the text. The
    // ORDER BY keeps the result comparable, as in "1 Acme,2 Bolt,4 Idle".
    QSqlQuery q = sqlExec(m_conn->database(), QStringLiteral("SELECT iCode, %1 FROM %2 ORDER BY iCode")
                                                  .arg(nameField(table), QLatin1String(tableName(table))));
    while (q.next())
        out << q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString();
    return out.join(QLatin1Char(','));
}

QString tst_QmLookupStore::links() const
{
    // Joins the first column of a query with commas. The queries below need coalesce because ||
    // with a NULL operand gives NULL, which would lose the whole entry; it also tells a cleared
    // link, "-", from a link to code 0.
    const auto list = [this](const QString &sql) {
        QStringList out;
        QSqlQuery q = sqlExec(m_conn->database(), sql);
        while (q.next())
            out << q.value(0).toString();
        return out.join(QLatin1Char(','));
    };
    return list("SELECT iCode || '=' || coalesce(iLinkToCustomerCode, '-') FROM dbQmProjects ORDER BY iCode")
           + " | "
           + list("SELECT iCode || '=' || coalesce(iCategory, '-') || '/' || coalesce(iLinkToPriorityCode, '-') "
                  "FROM dbQmTasks ORDER BY iCode")
           + " | " + list("SELECT iCode || '=' || coalesce(iCategory, '-') FROM dbQmPeriods ORDER BY iCode");
}

void tst_QmLookupStore::writesAndCascades_data()
{
    QTest::addColumn<TLookupTable>("table");
    QTest::addColumn<QString>("op");
    QTest::addColumn<qint64>("code");
    QTest::addColumn<int>("linkCount");   // of the row code, before the write
    // Also yields the expected row count, as commas plus one: "2 Blue" means 1. A row here
    // therefore can't expect an empty table or a name with a comma in it.
    QTest::addColumn<QString>("rowsAfter");
    QTest::addColumn<QString>("linksAfter");
    QTest::addColumn<QString>("signal");

    // Code 3 fills the gap left in the seed between 2 and 4, so the new row sorts into the middle.
    QTest::newRow("new customer") << TLookupTable::Customers << "insert" << qint64(3) << 0
                                  << "1 Acme,2 Bolt,3 New,4 Idle" << kLinksBefore << "Customers";
    QTest::newRow("company row renumbered to 0") << TLookupTable::Company << "update" << qint64(7) << 0
                                                 << "0 New" << kLinksBefore << "Company";
    // The code stays 2, so task 21, the one link counted, still names the row afterwards.
    QTest::newRow("priority renamed") << TLookupTable::Priority << "update" << qint64(2) << 1 << "1 High,2 New"
                                      << kLinksBefore << "Priority";
    // Projects 1 and 3 make up the count of 2 and end as "-", while project 2 keeps its customer.
    QTest::newRow("customer's projects lose it")
        << TLookupTable::Customers << "remove" << qint64(1) << 2 << "2 Bolt,4 Idle"
        << "1=-,2=2,3=- | 11=1/1,12=2/1,21=1/2 | 1=1,2=2,3=1" << "Customers";
    QTest::newRow("customer nobody names") << TLookupTable::Customers << "remove" << qint64(4) << 0
                                           << "1 Acme,2 Bolt" << kLinksBefore << "Customers";
    // The count of 4 spans two tables: tasks 11 and 21, and periods 1 and 3.
    QTest::newRow("category leaves tasks and periods, not priorities")
        << TLookupTable::Category << "remove" << qint64(1) << 4 << "2 Blue"
        << "1=1,2=2,3=1 | 11=-/1,12=2/1,21=-/2 | 1=-,2=2,3=-" << "Category";
    // Tasks 11 and 12 lose priority 1 but keep their categories; periods have no priority to lose.
    QTest::newRow("priority leaves only tasks")
        << TLookupTable::Priority << "remove" << qint64(1) << 2 << "2 Low"
        << "1=1,2=2,3=1 | 11=1/-,12=2/-,21=1/2 | 1=1,2=2,3=1" << "Priority";
}

void tst_QmLookupStore::writesAndCascades()
{
    QFETCH(TLookupTable, table);
    QFETCH(QString, op);
    QFETCH(qint64, code);
    QFETCH(int, linkCount);
    QFETCH(QString, rowsAfter);
    QFETCH(QString, linksAfter);
    QFETCH(QString, signal);

    QmLookupStore s = store(table);
    // Must be read before the write, since a remove clears the very links being counted.
    QCOMPARE(s.linkCount(code), linkCount);
    QSignalSpy spy(m_changes, &QmDataChanges::lookupChanged);
    if (op == "insert")
        s.insert(code, {QStringLiteral("New")});
    else if (op == "update")
        s.update(code, table == TLookupTable::Company ? 0 : code, {QStringLiteral("New")});
    else
        s.remove(code);
    QCOMPARE(rows(table), rowsAfter);
    QCOMPARE(links(), linksAfter);
    // One signal for each write, even when the cascade also changed projects, tasks or periods.
    QCOMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), signal);
    // Nothing is held open: another connection sees the write.
    QCOMPARE(fixture::query(m_path,
                            QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(tableName(table)))),
             QString::number(rowsAfter.count(QLatin1Char(',')) + 1));
}

void tst_QmLookupStore::failedWriteChangesNothing_data()
{
    QTest::addColumn<TLookupTable>("table");
    // Doubles as the SQL verb of the trigger, hence "delete" here where the other test says
    // "remove".
    QTest::addColumn<QString>("op");
    QTest::addColumn<qint64>("code");

    QTest::newRow("insert") << TLookupTable::Customers << "insert" << qint64(3);
    QTest::newRow("update") << TLookupTable::Company << "update" << qint64(7);
    // The links are cleared first: they must come back when the delete fails.
    QTest::newRow("customer delete after its cascade") << TLookupTable::Customers << "delete" << qint64(1);
    QTest::newRow("category delete after its cascade") << TLookupTable::Category << "delete" << qint64(1);
    QTest::newRow("priority delete after its cascade") << TLookupTable::Priority << "delete" << qint64(2);
}

void tst_QmLookupStore::failedWriteChangesNothing()
{
    QFETCH(TLookupTable, table);
    QFETCH(QString, op);
    QFETCH(qint64, code);

    // ABORT undoes only the refused statement and leaves an open transaction with its earlier
    // changes, so the cleared links come back only if the store rolls back. The trigger fires per
    // affected row, so the update and delete cases need a code that exists.
    sqlExec(m_conn->database(), QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 BEGIN "
                                               "SELECT RAISE(ABORT, 'refused'); END")
                                    .arg(op.toUpper(), QLatin1String(tableName(table))));
    const QString before = rows(table);
    QmLookupStore s = store(table);
    QSignalSpy spy(m_changes, &QmDataChanges::lookupChanged);
    try {
        if (op == "insert")
            s.insert(code, {QStringLiteral("New")});
        else if (op == "update")
            s.update(code, 0, {QStringLiteral("New")});
        else
            s.remove(code);
        // Reached only when nothing was thrown; QFAIL then leaves the test.
        QFAIL("the refused write reported success");
    } catch (const SqlError &e) {
        // Checks for the trigger's own text, so that an unrelated SQL error doesn't pass for the
        // refusal.
        QVERIFY2(e.text().contains("refused"), qPrintable(e.text()));
    }
    QCOMPARE(rows(table), before);
    QCOMPARE(links(), kLinksBefore);
    // A write that was rolled back must not be announced to listeners.
    QCOMPARE(spy.size(), 0);
    // No transaction is left open: the next write goes through and stays.
    sqlExec(m_conn->database(), QStringLiteral("DROP TRIGGER refuse"));
    // Reuses the store that has just failed. Code 9 is free in every seeded table, and the trigger
    // has to be gone first or the insert case would be refused again.
    s.insert(9, {QStringLiteral("Later")});
    QVERIFY(fixture::query(m_path,
                           QStringLiteral("SELECT count(*) FROM %1 WHERE iCode = 9").arg(QLatin1String(tableName(table))))
            == "1");
}

void tst_QmLookupStore::recordNumbers_data()
{
    QTest::addColumn<TLookupTable>("table");
    QTest::addColumn<TLookupTable>("other");
    // new, given back, new again, new, then one from `other`
    QTest::addColumn<QList<qint64>>("codes");

    // Customers start at the seeded 40: 40 is taken, given back and issued again, then comes 41.
    // Categories still start at 70, so the two counters are separate.
    QTest::newRow("customers count on their own") << TLookupTable::Customers << TLookupTable::Category
                                                  << QList<qint64>{40, 40, 41, 70};
    // Three calls use up 70 and 71, and the priority then gets 72, which shows one counter shared
    // by both tables. The next row checks the same from the other side.
    QTest::newRow("priorities follow categories") << TLookupTable::Category << TLookupTable::Priority
                                                  << QList<qint64>{70, 70, 71, 72};
    QTest::newRow("categories follow priorities") << TLookupTable::Priority << TLookupTable::Category
                                                  << QList<qint64>{70, 70, 71, 72};
    // Asking for company codes must not advance the customer counter, which still gives 40.
    QTest::newRow("the company row is always 0") << TLookupTable::Company << TLookupTable::Customers
                                                 << QList<qint64>{0, 0, 0, 40};
}

void tst_QmLookupStore::recordNumbers()
{
    QFETCH(TLookupTable, table);
    QFETCH(TLookupTable, other);
    QFETCH(QList<qint64>, codes);

    QmLookupStore s = store(table);
    QSignalSpy spy(m_changes, &QmDataChanges::lookupChanged);
    QList<qint64> got{s.newCode()};
    s.giveBackCode(got.constFirst());
    // The expected list depends on these calls running left to right, which C++ guarantees for <<
    // from C++17 on.
    got << s.newCode() << s.newCode() << store(other).newCode();
    QCOMPARE(got, codes);
    // No row may remain here once the given-back number has been issued again.
    QCOMPARE(sqlValue(m_conn->database(), "SELECT count(*) FROM dbQmserial2").toInt(), 0);
    QCOMPARE(spy.size(), 0);   // numbers are not rows
}

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_QmLookupStore)
#include "tst_QmLookupStore.moc"
