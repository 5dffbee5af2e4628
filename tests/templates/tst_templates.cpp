/*
 * Opens copies of the two template data files through QmDatabase and checks their contents with
 * direct SQL. Each test copies its template into the shared temporary directory, points the
 * settings there, opens the copy, and only then queries the connection. The empty file must hold
 * just its version and seed rows, while the sample must have consistent links, totals and record
 * counters.
 */
#include "app/data/QmDatabase.h"
#include "tests/support/ScriptedMessageBox.h"
#include "platform/sql/SqlExec.h"
#include "app/data/RecordNumbers.h"

#include <QTemporaryDir>
#include <QtTest>

// The two data files built next to the program: the empty qmz.qmd and the sample qmz.qmv.
class tst_templates : public QObject
{
    Q_OBJECT
private slots:
    void emptyDataFile();
    void sampleDataFile();

private:
    QString copyOf(const QString &name);
    // Shared by both tests and deleted with its contents when the test object is destroyed.
    QTemporaryDir m_dir;
    ScriptedMessageBoxPresenter m_boxes;
};

QString tst_templates::copyOf(const QString &name)
{
    const QString target = m_dir.filePath(name);
    // QFile::copy refuses to overwrite, so a leftover target has to go first.
    QFile::remove(target);
    // qFatal ends the whole run, because this helper must return a path and QCOMPARE or QVERIFY
    // only work in void functions.
    if (!QFile::copy(QStringLiteral(QM_TEMPLATE_DIR "/") + name, target))
        qFatal("template %s missing in %s", qPrintable(name), QM_TEMPLATE_DIR);
    // The copy takes over the template's permissions, so a read-only template would otherwise give
    // a database that cannot be written.
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

void tst_templates::emptyDataFile()
{
    QmDatabase db;
    // Set before opening, so that the settings path already lies in the temporary directory.
    db.setSettingsPath(m_dir.filePath(QStringLiteral("qmz.ini")));
    QCOMPARE(db.openDatabase(copyOf(QStringLiteral("qmz.qmd"))), QmDatabase::OpenResult::Opened);
    QCOMPARE(m_boxes.count(), 0);   // already at the latest version
    const QSqlDatabase d = db.database();
    // Concatenating all rows also checks their number: a second version row would give "7,7".
    QCOMPARE(sqlValue(d, "SELECT group_concat(iVersion) FROM dbVer").toString(), QStringLiteral("7"));
    // Priority codes end at 5 and category codes at 4; both draw on one counter, which is why the
    // next category number below is 6.
    QCOMPARE(sqlValue(d, "SELECT group_concat(iCode || ' ' || sPriorityName, ',') FROM dbQmPriorities").toString(),
             QStringLiteral("1 High,2 Normal,3 Low,4 Medium,5 Waiting for others"));
    QCOMPARE(sqlValue(d, "SELECT group_concat(iCode || ' ' || iColor || ' ' || sColor, ',') FROM dbQmCategory").toString(),
             QStringLiteral("1 14146260 Important and Urgent,2 13954790 Important and Not Urgent,"
                            "3 15064801 Not Important and Urgent,4 15135991 Not Important and Not Urgent"));
    // Counts cannot be negative, so a sum of 0 means that each table is empty.
    QCOMPARE(sqlValue(d, "SELECT (SELECT count(*) FROM dbQmProjects) + (SELECT count(*) FROM dbQmTasks) + "
                         "(SELECT count(*) FROM dbQmPeriods) + (SELECT count(*) FROM dbQmCustomers) + "
                         "(SELECT count(*) FROM dbQmCompany) + (SELECT count(*) FROM dbQmserial2)").toInt(), 0);
    QCOMPARE(sqlValue(d, "PRAGMA journal_mode").toString(), QStringLiteral("delete"));
    // New rows get codes that the seeds do not use.
    QCOMPARE(NextRecordNumber(d, "Category", "Category Table"), qint64(6));
    QCOMPARE(NextRecordNumber(d, "Project", "Project Table"), qint64(1));
    QCOMPARE(NextRecordNumber(d, "Period", "Period Table"), qint64(1));
}

void tst_templates::sampleDataFile()
{
    QmDatabase db;
    db.setSettingsPath(m_dir.filePath(QStringLiteral("qmz.ini")));
    QCOMPARE(db.openDatabase(copyOf(QStringLiteral("qmz.qmv"))), QmDatabase::OpenResult::Opened);
    QCOMPARE(m_boxes.count(), 0);
    const QSqlDatabase d = db.database();
    QCOMPARE(db.companyProjectId(), qint64(1));
    QVERIFY(db.reportCompanyText().startsWith(QStringLiteral("Brightwater Design Studio\r\n")));
    QCOMPARE(sqlValue(d, "SELECT count(*) FROM dbQmCustomers").toInt(), 3);
    QVERIFY(sqlValue(d, "SELECT count(*) FROM dbQmPeriods").toInt() > 40);
    // Every link points at a row that exists.
    QCOMPARE(sqlValue(d, "SELECT count(*) FROM dbQmPeriods p LEFT JOIN dbQmTasks t ON t.iCode = p.iLinkToTaskCode "
                         "WHERE t.iCode IS NULL OR t.iLinkToProjectCode <> p.iLinkToProjectCode").toInt(), 0);
    // The left join keeps projects without a matching customer, and their c.iCode is then NULL.
    QCOMPARE(sqlValue(d, "SELECT count(*) FROM dbQmProjects p LEFT JOIN dbQmCustomers c ON c.iCode = p.iLinkToCustomerCode "
                         "WHERE c.iCode IS NULL").toInt(), 0);
    QCOMPARE(sqlValue(d, "SELECT count(*) FROM dbQmTasks WHERE iLinkToPriorityCode NOT IN (SELECT iCode FROM dbQmPriorities) "
                         "OR iCategory NOT IN (SELECT iCode FROM dbQmCategory)").toInt(), 0);
    // The stored totals agree with the periods (to the millisecond).
    QCOMPARE(sqlValue(d, "SELECT count(*) FROM dbQmProjects p WHERE abs(p.dtWorkTime - (SELECT sum(dtEndTime - dtBeginTime) "
                         "FROM dbQmPeriods WHERE iLinkToProjectCode = p.iCode)) > 1.0 / 86400000").toInt(), 0);
    // The counters are past every code in use.
    for (const char *key : {"Project", "Task", "Period", "Customer", "Category"}) {
        const qint64 next = NextRecordNumber(d, key, QString());
        // Priorities draw from the category counter too.
        const QString used = QLatin1String(key) == "Category"
            ? QStringLiteral("SELECT max(iCode) FROM (SELECT iCode FROM dbQmCategory UNION ALL SELECT iCode FROM dbQmPriorities)")
            : "SELECT max(iCode) FROM dbQm" + QLatin1String(key) + "s";
        // The match is exact, so a gap fails too: a highest code of 3 requires 4. An empty table
        // gives NULL, which reads as 0 and requires 1.
        QCOMPARE(sqlValue(d, used).toLongLong() + 1, next);
    }
}

QTEST_MAIN(tst_templates)
#include "tst_templates.moc"
