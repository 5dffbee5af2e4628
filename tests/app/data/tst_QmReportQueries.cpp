#include "app/data/QmReportQueries.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlExec.h"
#include "tests/app/data/DataFixture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

Q_DECLARE_METATYPE(TExportTable)

// The reads of the reports, invoices and the CSV export: which tables the export may read, and
// that a large read cut short by a damaged file fails instead of passing for a complete one.
class tst_QmReportQueries : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void exportTableReadWhole_data();
    void exportTableReadWhole();
    void otherNamesAreNoExportTable_data();
    void otherNamesAreNoExportTable();
    void damageMidReadFailsTheRead();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

void tst_QmReportQueries::init()
{
    m_path = fixture::fromTemplate(m_dir.filePath(QStringLiteral("reports.qmz")));
}

void tst_QmReportQueries::exportTableReadWhole_data()
{
    QTest::addColumn<TExportTable>("table");
    QTest::addColumn<QString>("name");
    QTest::newRow("projects") << TExportTable::Projects << "dbQmProjects";
    QTest::newRow("tasks") << TExportTable::Tasks << "dbQmTasks";
    QTest::newRow("periods") << TExportTable::Periods << "dbQmPeriods";
    QTest::newRow("company") << TExportTable::Company << "dbQmCompany";
}

// Each table of the list is the stored table of that name, read with every column in stored order
// and every row.
void tst_QmReportQueries::exportTableReadWhole()
{
    QFETCH(TExportTable, table);
    QFETCH(QString, name);
    QCOMPARE(ExportTableName(table), name);
    QCOMPARE(ExportTableNamed(name), std::optional<TExportTable>(table));
    fixture::exec(m_path, {QStringLiteral("INSERT INTO %1 (iCode) VALUES (9)").arg(name),
                           QStringLiteral("INSERT INTO %1 (iCode) VALUES (4)").arg(name)});

    SqlConnection conn;
    QVERIFY(conn.open(m_path, true));
    QStringList stored;
    QSqlQuery info = sqlExec(conn.database(), QStringLiteral("PRAGMA table_info(%1)").arg(name));
    while (info.next())
        stored << info.value(1).toString();
    QmRowCursor rows = QmReportQueries(conn.database()).tableRows(table);
    QCOMPARE(rows.columns(), stored);
    QList<qint64> codes;
    while (rows.next())
        codes << rows.value(int(stored.indexOf(QStringLiteral("iCode")))).toLongLong();
    std::sort(codes.begin(), codes.end());
    QCOMPARE(codes, (QList<qint64>{4, 9}));
}

void tst_QmReportQueries::otherNamesAreNoExportTable_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a table not exported") << "dbQmCustomers";
    QTest::newRow("other case") << "dbqmtasks";
    QTest::newRow("a space after") << "dbQmTasks ";
    QTest::newRow("a statement after") << "dbQmTasks; DROP TABLE dbQmPeriods";
    QTest::newRow("empty") << "";
}

void tst_QmReportQueries::otherNamesAreNoExportTable()
{
    QFETCH(QString, name);
    QCOMPARE(ExportTableNamed(name), std::nullopt);
}

// Pages of the file damaged after a read began (the export's, which takes the rows as the file
// holds them): the rows still to come cannot be read, and the read says so rather than end as if
// the file held no more.
void tst_QmReportQueries::damageMidReadFailsTheRead()
{
    fixture::exec(m_path, {
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000) "
        "INSERT INTO dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime, sDescription) "
        "SELECT i, 1, 1, 46000 + i * 0.01, 46000 + i * 0.01 + 0.005, hex(randomblob(150)) FROM n",
    });

    SqlConnection conn;
    QVERIFY(conn.open(m_path, true));
    QmRowCursor rows = QmReportQueries(conn.database()).tableRows(TExportTable::Periods);
    QVERIFY(rows.next());

    // The periods fill the file's last pages; the second half of them is overwritten.
    QFile file(m_path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    const qint64 pages = file.size() / 4096;
    for (qint64 page = pages / 2; page < pages; ++page) {
        QVERIFY(file.seek(page * 4096));
        QCOMPARE(file.write(QByteArray(4096, '\xA5')), qint64(4096));
    }
    file.close();

    int count = 1;
    QVERIFY_THROWS_EXCEPTION(SqlError, {
        while (rows.next())
            ++count;
    });
    QVERIFY2(count < 4000, qPrintable(QString::number(count)));
}

QTEST_GUILESS_MAIN(tst_QmReportQueries)
#include "tst_QmReportQueries.moc"
