/*
 * Builds small SQLite data files in the shape of an older schema version, lets AutoUpgrader run on
 * them and checks what it left behind. schemaAt() gives the SQL for a version, make() writes it to
 * a file in a temporary folder, and runOn() opens the file, runs the upgrade and turns the outcome
 * into one number. The tests then read the file back by its path: its version, its rows, or its
 * raw bytes where a failed step must leave no trace. Message boxes are caught by m_boxes, which is
 * emptied before every test.
 */
#include "app/data/AutoUpgrader.h"
#include "tests/app/data/DataFixture.h"
#include "tests/support/ScriptedMessageBox.h"
#include "platform/sql/SqlConnection.h"
#include "platform/sql/SqlExec.h"

#include <QTemporaryDir>

// A data file as the program left it at each older version (-1: before dbVer existed), with a
// little user data that every step must keep.
static QStringList schemaAt(int version)
{
    // The order of these statements counts: failingMiddleStepKeepsFileAndVersion replaces entry 2,
    // the periods table, by its index. The INSERTs at the end need the tables above them.
    QStringList s{
        "CREATE TABLE dbQmProjects (iCode INTEGER PRIMARY KEY, sProjectName TEXT, sDescription TEXT, "
        "bHide INTEGER NOT NULL DEFAULT 0, dtWorkTime REAL, iCodeA INTEGER, iLastSelTask INTEGER, iLastTask INTEGER, "
        "bPayable INTEGER NOT NULL DEFAULT 0, bTrack INTEGER NOT NULL DEFAULT 0, bPaidup INTEGER NOT NULL DEFAULT 0, "
        "iLinkToInvoice INTEGER)",
        "CREATE TABLE dbQmTasks (iCode INTEGER PRIMARY KEY, iLinkToProjectCode INTEGER, iParentTaskCode INTEGER, "
        "sTaskName TEXT, bHide INTEGER NOT NULL DEFAULT 0, sDescription TEXT, bTrackOnly INTEGER NOT NULL DEFAULT 0, "
        "dtWorkTime REAL, bPayable INTEGER NOT NULL DEFAULT 0, iLastSelectedPeriod INTEGER, "
        "bPaidup INTEGER NOT NULL DEFAULT 0)",
        "CREATE TABLE dbQmPeriods (iCode INTEGER PRIMARY KEY, iLinkToProjectCode INTEGER, iLinkToTaskCode INTEGER, "
        "dtBeginTime REAL, dtEndTime REAL, bTrack INTEGER NOT NULL DEFAULT 0, bPayable INTEGER, bPaidup INTEGER, "
        "fBilling REAL, sDescription TEXT)",
        "CREATE TABLE dbQmCustomers (iCode INTEGER PRIMARY KEY, sCustomerName TEXT, sTradeName TEXT, sAddress1 TEXT, "
        "sAddress2 TEXT, sCity TEXT, sState TEXT, sZIP TEXT, sTel1 TEXT, sTel2 TEXT, sFax1 TEXT, sFax2 TEXT, "
        "sWebsite TEXT, sEmail TEXT)",
        "CREATE TABLE dbQmCompany (iCode INTEGER PRIMARY KEY, sCompanyName TEXT, sTradeName TEXT, sAddress1 TEXT, "
        "sAddress2 TEXT, sCity TEXT, sState TEXT, sZIP TEXT, sTel1 TEXT, sTel2 TEXT, sFax1 TEXT, sFax2 TEXT, "
        "sWebsite TEXT, sEmail TEXT, sFederalTax TEXT, sStateTax TEXT, sLocalTax TEXT)",
        "CREATE TABLE dbQmserial1 (sTableName TEXT COLLATE NOCASE NOT NULL PRIMARY KEY, sDescription TEXT, "
        "sPrefix TEXT, sSuffix TEXT, iAutoNumber INTEGER)",
        "CREATE TABLE dbQmserial2 (sTableName TEXT COLLATE NOCASE NOT NULL, iAutoNumber INTEGER NOT NULL, "
        "sDescription TEXT, sPrefix TEXT, sSuffix TEXT, PRIMARY KEY (sTableName, iAutoNumber))",
        "INSERT INTO dbQmProjects (iCode, sProjectName) VALUES (1, 'Keep me')",
        "INSERT INTO dbQmTasks (iCode, iLinkToProjectCode, sTaskName) VALUES (1, 1, 'Task')",
        "INSERT INTO dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime, sDescription) "
        "VALUES (1, 1, 1, 46000.25, 46000.5, 'Work')",
    };
    // The blocks add up, so a version gets its own changes and those of all lower ones. Version -1
    // passes none of them and stays without dbVer.
    if (version >= 1)
        s << "CREATE TABLE dbVer (iVersion INTEGER)" << "ALTER TABLE dbQmProjects ADD COLUMN iLinkToCustomerCode INTEGER";
    if (version >= 2)
        s << "ALTER TABLE dbQmProjects ADD COLUMN iProgress INTEGER" << "ALTER TABLE dbQmTasks ADD COLUMN iProgress INTEGER"
          << "ALTER TABLE dbQmTasks ADD COLUMN iLinkToPriorityCode INTEGER"
          << "CREATE TABLE dbQmPriorities (iCode INTEGER PRIMARY KEY, sPriorityName TEXT)"
          << "INSERT INTO dbQmPriorities VALUES (1, 'High'), (2, 'Normal'), (3, 'Low')";
    // There is no block for version 3: its file has the tables of version 2 and differs only in
    // the number written to dbVer.
    if (version >= 4)
        s << "ALTER TABLE dbQmCompany ADD COLUMN iProjectID INTEGER" << "ALTER TABLE dbQmCompany ADD COLUMN iTaskID INTEGER";
    if (version >= 5)
        s << "CREATE TABLE dbQmCategory (iCode INTEGER PRIMARY KEY, iColor INTEGER, sColor TEXT)"
          << "ALTER TABLE dbQmPeriods ADD COLUMN iCategory INTEGER";
    if (version >= 6)
        s << "ALTER TABLE dbQmCustomers ADD COLUMN sComment TEXT";
    // Priorities are emptied before the five rows go in, as codes 1 to 3 are already there from
    // version 2 and iCode is the primary key.
    if (version >= 7)
        s << "DELETE FROM dbQmPriorities"
          << "INSERT INTO dbQmPriorities VALUES (1, 'High'), (2, 'Normal'), (3, 'Low'), (4, 'Medium'), (5, 'Waiting for others')"
          << "INSERT INTO dbQmCategory VALUES (1, 14146260, 'Important and Urgent'), (2, 13954790, 'Important and Not Urgent'), "
             "(3, 15064801, 'Not Important and Urgent'), (4, 15135991, 'Not Important and Not Urgent')"
          << "ALTER TABLE dbQmTasks ADD COLUMN iCategory INTEGER";
    // Has to stay the last statement: emptyVersionTableIsLeftAlone drops it with removeLast() to
    // get a dbVer without a row.
    if (version >= 1)
        s << QStringLiteral("INSERT INTO dbVer VALUES (%1)").arg(version);
    return s;
}

// The text these tests expect from fixture::query: columns joined by a blank in the SQL, rows by a
// comma. The same five rows are in schemaAt(7), so a file already at 7 passes the same check.
static const char *const seededPriorities = "1 High,2 Normal,3 Low,4 Medium,5 Waiting for others";
static const char *const seededCategories = "1 14146260 Important and Urgent,2 13954790 Important and Not Urgent,"
                                            "3 15064801 Not Important and Urgent,4 15135991 Not Important and Not Urgent";

// One m_dir and one m_boxes serve the whole run, so the tests must not rely on an empty folder;
// make() clears the file it is about to write.
class tst_AutoUpgrader : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_boxes.clear(); }
    void everyVersionReachesSeven_data();
    void everyVersionReachesSeven();
    void emptyVersionTableIsLeftAlone();
    void failingMiddleStepKeepsFileAndVersion();
    void lastStepErrorPropagatesAndRestores();
    void existingColumnsAndCategoriesAreKept();
    void readOnlyFile_data();
    void readOnlyFile();

private:
    QString make(const QString &name, const QStringList &statements);
    int runOn(const QString &path, bool readOnly = false);
    QTemporaryDir m_dir;
    ScriptedMessageBoxPresenter m_boxes;
};

QString tst_AutoUpgrader::make(const QString &name, const QStringList &statements)
{
    const QString path = m_dir.filePath(name);
    // The CREATE TABLE statements have no IF NOT EXISTS, so a file left under this name would make
    // them fail.
    QFile::remove(path);
    fixture::exec(path, statements);
    return path;
}

// Runs the ladder and returns the version it ended at; -100 when it threw.
int tst_AutoUpgrader::runOn(const QString &path, bool readOnly)
{
    SqlConnection conn;
    if (!conn.open(path, readOnly))
        return -200;
    AutoUpgrader upgrader(conn.database());
    try {
        // A failing middle step does not throw: run() returns and version() tells where it
        // stopped. An SqlError comes out for the last step, or when dbVer cannot be written.
        upgrader.run();
    } catch (const SqlError &) {
        return -100;
    }
    return upgrader.version();
}

// Rows give the starting version and the number of message boxes expected: one for an upgrade
// however many steps it takes, none for a file already at 7.
void tst_AutoUpgrader::everyVersionReachesSeven_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("messages");
    QTest::newRow("no dbVer") << -1 << 1;
    for (int v = 1; v <= 6; ++v)
        QTest::newRow(qPrintable(QStringLiteral("version %1").arg(v))) << v << 1;
    QTest::newRow("version 7") << 7 << 0;
}

void tst_AutoUpgrader::everyVersionReachesSeven()
{
    QFETCH(int, start);
    QFETCH(int, messages);
    const QString path = make(QStringLiteral("v%1.qmz").arg(start + 1), schemaAt(start));
    QCOMPARE(runOn(path), 7);
    QCOMPARE(fixture::query(path, "SELECT iVersion FROM dbVer"), QStringLiteral("7"));
    QCOMPARE(fixture::query(path, "SELECT iCode || ' ' || sPriorityName FROM dbQmPriorities ORDER BY iCode"),
             QString::fromLatin1(seededPriorities));
    QCOMPARE(fixture::query(path, "SELECT iCode || ' ' || iColor || ' ' || sColor FROM dbQmCategory ORDER BY iCode"),
             QString::fromLatin1(seededCategories));
    // The SELECT fails unless both columns exist. The kept project has no value in either, and
    // joining NULL with || gives NULL, so nothing is expected.
    QCOMPARE(fixture::query(path, "SELECT iLinkToCustomerCode || iProgress FROM dbQmProjects"), QString());
    // All three added columns are NULL for the kept task: coalesce makes 0 + 0 + 0, and joining
    // the name gives 0Task. A number other than 0 would mean a step had filled one in.
    QCOMPARE(fixture::query(path, "SELECT (coalesce(iProgress, 0) + coalesce(iLinkToPriorityCode, 0) + "
                                  "coalesce(iCategory, 0)) || sTaskName FROM dbQmTasks"), QStringLiteral("0Task"));
    // count(column) skips NULL and needs the column to exist, so 0 shows it was added even though
    // the table has no rows.
    QCOMPARE(fixture::query(path, "SELECT count(iProjectID) + count(iTaskID) FROM dbQmCompany"), QStringLiteral("0"));
    QCOMPARE(fixture::query(path, "SELECT count(sComment) FROM dbQmCustomers"), QStringLiteral("0"));
    QCOMPARE(fixture::query(path, "SELECT sProjectName FROM dbQmProjects"), QStringLiteral("Keep me"));
    QCOMPARE(fixture::query(path, "SELECT coalesce(iCategory, 'none') || ' ' || sDescription || ' ' || "
                                  "(dtEndTime - dtBeginTime) FROM dbQmPeriods"), QStringLiteral("none Work 0.25"));
    QCOMPARE(m_boxes.count(), messages);
    if (messages) {
        QCOMPARE(m_boxes.last().kind, MessageBoxRequest::Info);
        QCOMPARE(m_boxes.last().title, QStringLiteral("Database upgraded to latest verison"));
        QVERIFY(m_boxes.last().text.isEmpty());
        QVERIFY(m_boxes.last().footer.isEmpty());
    }
    // A second opening finds nothing to do.
    m_boxes.clear();
    QCOMPARE(runOn(path), 7);
    QCOMPARE(m_boxes.count(), 0);
}

void tst_AutoUpgrader::emptyVersionTableIsLeftAlone()
{
    QStringList s = schemaAt(3);
    s.removeLast();   // the version row
    const QString path = make(QStringLiteral("empty-ver.qmz"), s);
    const QByteArray before = fixture::bytes(path);
    // With dbVer present but empty the version reads as 0, and the upgrade neither runs a step nor
    // writes a row.
    QCOMPARE(runOn(path), 0);
    QCOMPARE(fixture::bytes(path), before);
    QCOMPARE(m_boxes.count(), 0);
}

void tst_AutoUpgrader::failingMiddleStepKeepsFileAndVersion()
{
    // Step 2 needs the periods' description column; without it the file stays at version 2 on
    // every opening, and no later column appears.
    QStringList noDescription = schemaAt(2);
    noDescription.replaceInStrings(", sDescription TEXT)\"", ")");
    // Entry 2 is the CREATE of dbQmPeriods. Its replacement has no sDescription, which is what
    // makes step 2 fail.
    noDescription[2] = "CREATE TABLE dbQmPeriods (iCode INTEGER PRIMARY KEY, iLinkToProjectCode INTEGER, "
                       "iLinkToTaskCode INTEGER, dtBeginTime REAL, dtEndTime REAL)";
    // This INSERT names sDescription and would fail while the file is being made.
    noDescription.removeIf([](const QString &st) { return st.startsWith("INSERT INTO dbQmPeriods"); });
    const QString v2 = make(QStringLiteral("stuck2.qmz"), noDescription);
    const QByteArray before2 = fixture::bytes(v2);
    for (int opening = 0; opening < 2; ++opening)
        QCOMPARE(runOn(v2), 2);
    QCOMPARE(fixture::bytes(v2), before2);
    QCOMPARE(m_boxes.count(), 0);

    // Step 3 fails half-way (no company table): the column it added first is taken back too.
    QStringList noCompany = schemaAt(3);
    noCompany.removeIf([](const QString &st) { return st.contains("dbQmCompany"); });
    const QString v3 = make(QStringLiteral("stuck3.qmz"), noCompany);
    const QByteArray before3 = fixture::bytes(v3);
    QCOMPARE(runOn(v3), 3);
    QCOMPARE(fixture::bytes(v3), before3);

    // Without dbVer, a failing first block takes its CREATE of dbVer back too; the version then
    // cannot be written, the error reaches the caller and the file is as it was.
    QStringList noProjects = schemaAt(-1);
    noProjects.removeIf([](const QString &st) { return st.contains("dbQmProjects"); });
    const QString none = make(QStringLiteral("noprojects.qmz"), noProjects);
    const QByteArray beforeNone = fixture::bytes(none);
    QCOMPARE(runOn(none), -100);
    QCOMPARE(fixture::bytes(none), beforeNone);
}

void tst_AutoUpgrader::lastStepErrorPropagatesAndRestores()
{
    QStringList s = schemaAt(6);
    // Takes out only the CREATE of the category table; the iCategory column of the periods stays,
    // as its statement does not name dbQmCategory.
    s.removeIf([](const QString &st) { return st.contains("dbQmCategory"); });
    const QString path = make(QStringLiteral("v6-nocat.qmz"), s);
    const QByteArray before = fixture::bytes(path);
    QCOMPARE(runOn(path), -100);
    QCOMPARE(fixture::bytes(path), before);
    QCOMPARE(fixture::query(path, "SELECT iVersion FROM dbVer"), QStringLiteral("6"));
    // Version 7 has five priorities; still three means the refill was undone together with the
    // rest of the step.
    QCOMPARE(fixture::query(path, "SELECT count(*) FROM dbQmPriorities"), QStringLiteral("3"));
    QCOMPARE(m_boxes.count(), 0);

    // From an older version the earlier steps stay done; the message does not come.
    QStringList from4 = schemaAt(4);
    from4 << "CREATE TABLE dbQmCategoryX (x)";
    from4.removeIf([](const QString &st) { return st.startsWith("INSERT INTO dbQmPriorities"); });
    from4 << "DROP TABLE dbQmPriorities";
    const QString older = make(QStringLiteral("v4-nopriorities.qmz"), from4);
    QCOMPARE(runOn(older), -100);
    // Started at 4: the steps to 5 and 6 were kept, then the one to 7 failed for want of
    // dbQmPriorities.
    QCOMPARE(fixture::query(older, "SELECT iVersion FROM dbVer"), QStringLiteral("6"));
    QCOMPARE(m_boxes.count(), 0);
}

void tst_AutoUpgrader::existingColumnsAndCategoriesAreKept()
{
    QStringList s = schemaAt(6);
    // The task column that the step to 7 adds is here already, with a value, and category code 1
    // is taken by the user's own entry.
    s << "ALTER TABLE dbQmTasks ADD COLUMN iCategory INTEGER"
      << "UPDATE dbQmTasks SET iCategory = 1"
      << "INSERT INTO dbQmCategory VALUES (1, 255, 'Clients')"
      << "INSERT INTO dbQmPriorities VALUES (9, 'Someday')";
    const QString path = make(QStringLiteral("v6-own.qmz"), s);
    QCOMPARE(runOn(path), 7);
    QCOMPARE(fixture::query(path, "SELECT iCategory FROM dbQmTasks"), QStringLiteral("1"));
    // Codes already in use win: 1 stays Clients and only 2, 3 and 4 are filled in.
    QCOMPARE(fixture::query(path, "SELECT iCode || ' ' || sColor FROM dbQmCategory ORDER BY iCode"),
             QStringLiteral("1 Clients,2 Important and Not Urgent,3 Not Important and Urgent,4 Not Important and Not Urgent"));
    // Priorities are treated otherwise: the list is replaced whole, so the added 9 Someday is
    // gone.
    QCOMPARE(fixture::query(path, "SELECT iCode || ' ' || sPriorityName FROM dbQmPriorities ORDER BY iCode"),
             QString::fromLatin1(seededPriorities));
    QCOMPARE(m_boxes.count(), 1);
}

// The two kinds of failure show here too: at 4 a middle step fails quietly and the version stays,
// at 6 the last step's error comes out, and without dbVer the version cannot be stored.
void tst_AutoUpgrader::readOnlyFile_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("result");
    QTest::newRow("version 7: nothing to do") << 7 << 7;
    QTest::newRow("version 4: stays") << 4 << 4;
    QTest::newRow("version 6: error reaches the caller") << 6 << -100;
    QTest::newRow("no dbVer: version cannot be written") << -1 << -100;
}

void tst_AutoUpgrader::readOnlyFile()
{
    QFETCH(int, start);
    QFETCH(int, result);
    const QString path = make(QStringLiteral("ro%1.qmz").arg(start + 1), schemaAt(start));
    const QByteArray before = fixture::bytes(path);
    QCOMPARE(runOn(path, true), result);
    QCOMPARE(fixture::bytes(path), before);
    QCOMPARE(m_boxes.count(), 0);
}

QTEST_MAIN(tst_AutoUpgrader)
#include "tst_AutoUpgrader.moc"
