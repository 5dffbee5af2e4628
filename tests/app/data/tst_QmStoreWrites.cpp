/*
 * Drives the project, task and period writers against a small file and checks three things per
 * write: the rows stored, the work-time totals, and the change signals heard. Before every data
 * row a fresh file is filled and opened, and listeners on the database's change hub turn each
 * signal into a line of text. A writer is picked by name and run; the test then compares its row,
 * the totals and the heard lines with expected text. The failure test reuses the same writers with
 * a trigger that refuses one statement, and compares a text dump of the tables taken before and
 * after.
 */
#include "app/data/QmDatabase.h"
#include "app/data/QmProjectStore.h"
#include "platform/sql/OleDate.h"
#include "platform/sql/SqlExec.h"
#include "tests/app/data/DataFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TimeZoneGuard.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

// The writers of projects, tasks and periods: the rows and totals each leaves, what it announces,
// and a write that fails halfway, which leaves the file as it was and announces nothing.
class tst_QmStoreWrites : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void writerRowsTotalsAndSignals_data();
    void writerRowsTotalsAndSignals();
    void failedWriteKeepsFileAndStaysSilent_data();
    void failedWriteKeepsFileAndStaysSilent();

private:
    // Runs the one writer of that name, with fixed arguments; an SqlError it throws passes through
    // to the caller.
    void run(const QString &writer);
    QString value(const QString &sql) const { return sqlValue(m_db->database(), sql).toString(); }
    // Every row of the written tables and the record-number counters.
    QString dump() const;
    // These are made anew in init() and deleted in cleanup(), so no data row sees the writes of
    // another.
    QTemporaryDir *m_dir = nullptr;
    TimeZoneGuard *m_zone = nullptr;
    ScriptedMessageBoxPresenter *m_boxes = nullptr;
    FakeClockGuard *m_clock = nullptr;
    QmDatabase *m_db = nullptr;
    // One text per signal in order of arrival, such as "periods 12:5" for period 5 of task 12, or
    // "totals 1|12" for project 1 and task 12.
    QStringList m_heard;
};

namespace {

const QDateTime kNow(QDate(2026, 3, 29), QTime(12, 0));   // the day clocks go forward in Europe
// 1:30 that day, as stored.
double morning()
{
    return toOleDate(QDateTime(QDate(2026, 3, 29), QTime(1, 30)));
}
// Stored times count in days, so an hour is 1/24, and morning() + 2 * kHour reads 3:30 on the wall
// clock.
constexpr double kHour = 1.0 / 24;

// An empty list gives an empty text, which is why a totals signal without tasks reads "totals 1|".
QString codes(const QList<qint64> &list)
{
    QStringList texts;
    for (qint64 code : list)
        texts << QString::number(code);
    return texts.join(',');
}

} // namespace

void tst_QmStoreWrites::init()
{
    // Zone and clock are in place before any time is converted or the database is opened, since
    // the expected lengths depend on both.
    m_zone = new TimeZoneGuard("Europe/Berlin");
    m_dir = new QTemporaryDir;
    m_boxes = new ScriptedMessageBoxPresenter;
    m_clock = new FakeClockGuard(kNow);
    // The rows go in before QmDatabase opens the file. Their times are printed with 17 significant
    // digits, enough for a double to be read back unchanged.
    const QString file = fixture::fromTemplate(m_dir->filePath("writes.qmz"));
    // Alpha: Build and Test, two hours each; Beta: Ship, with two periods still open.
    fixture::exec(file,
                  {"INSERT INTO dbQmProjects (iCode, sProjectName) VALUES (1, 'Alpha'), (2, 'Beta')",
                   "INSERT INTO dbQmTasks (iCode, iLinkToProjectCode, sTaskName) VALUES "
                   "(11, 1, 'Build'), (12, 1, 'Test'), (21, 2, 'Ship')",
                   QString("INSERT INTO dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, "
                           "dtEndTime, sDescription) VALUES (1, 1, 11, %1, %2, 'a'), (2, 1, 12, %1, %2, 'b'), "
                           "(3, 2, 21, %1, NULL, 'c'), (4, 2, 21, %1, NULL, 'd')")
                       .arg(morning(), 0, 'g', 17)
                       .arg(morning() + 2 * kHour, 0, 'g', 17)});
    m_db = new QmDatabase;
    m_db->setSettingsPath(m_dir->filePath("qmz.ini"));
    QCOMPARE(m_db->openDatabase(file), QmDatabase::OpenResult::Opened);
    // The test object lives through all data rows, so texts from the previous row would otherwise
    // still be here. Connecting only after the file is open keeps signals sent during opening out
    // of the list.
    m_heard.clear();
    QmDataChanges *hub = m_db->changes();
    connect(hub, &QmDataChanges::periodsChanged, this, [this](qint64 task, const QList<qint64> &periods) {
        m_heard << QString("periods %1:%2").arg(task).arg(codes(periods));
    });
    connect(hub, &QmDataChanges::totalsChanged, this, [this](const QList<qint64> &projects, const QList<qint64> &tasks) {
        m_heard << QString("totals %1|%2").arg(codes(projects), codes(tasks));
    });
    connect(hub, &QmDataChanges::projectChanged, this, [this](qint64 project) {
        m_heard << QString("project %1").arg(project);
    });
    connect(hub, &QmDataChanges::taskChanged, this, [this](qint64 project, qint64 task) {
        m_heard << QString("task %1/%2").arg(project).arg(task);
    });
}

void tst_QmStoreWrites::cleanup()
{
    // The database goes first, so that its file is closed before the temporary directory is
    // removed, and clock and zone outlast it.
    delete m_db;
    delete m_clock;
    delete m_boxes;
    delete m_dir;
    delete m_zone;
}

// The codes expected from the adding writers (5, 3 and 1) hold only on the file as init() leaves
// it, so a writer runs once per data row.
void tst_QmStoreWrites::run(const QString &writer)
{
    TPeriodValues hour;
    // From 4:30 to 5:30, clear of the fixture's periods on Alpha, which end at 3:30. The rate of
    // 125000 units is read back from the file as 12.5.
    hour.begin = morning() + 3 * kHour;
    hour.end = hour.begin + kHour;
    hour.payable = true;
    hour.rate = Currency::fromUnits(125000);
    TPeriodValues running = hour;
    // Without an end the period is a running one, stored with a NULL dtEndTime.
    running.end.reset();
    running.description = "open";
    TProjectValues gamma;
    gamma.name = "Gamma";
    gamma.progress = 5;
    gamma.payable = true;
    gamma.track = true;
    gamma.description = "new";
    TTaskValues docs;
    docs.name = "Docs";
    docs.trackOnly = true;

    QmPeriodStore periods = m_db->periodStore();
    // The project store is given the hub that init() listens to; with another one its signals
    // would not reach m_heard.
    QmProjectStore projects(m_db->database(), *m_db->changes());
    // The lambdas hold references to the values and stores above, so they may be called only while
    // this function runs. Building the table runs none of them.
    const QHash<QString, std::function<void()>> writers{
        {"add period", [&] { QCOMPARE(periods.addPeriod(1, 12, hour), 5); }},
        {"add running period", [&] { QCOMPARE(periods.addPeriod(1, 12, running), 5); }},
        {"edit period", [&] { periods.updatePeriod(2, hour); }},
        {"move period", [&] { QVERIFY(periods.movePeriod(1, 21)); }},
        {"delete period", [&] { periods.deletePeriod(1); }},
        {"delete task", [&] { periods.deleteTask(12); }},
        {"delete project", [&] { periods.deleteProject(1); }},
        {"start", [&] { QCOMPARE(periods.start(1, 11, Currency()), 5); }},
        {"stop", [&] { periods.stop(toOleDate(kNow)); }},
        {"hide task", [&] { periods.setTaskHidden(12, true); }},
        {"project progress", [&] { periods.setProjectProgress(2, 40); }},
        {"remember period", [&] { periods.rememberPeriod(11, 1); }},
        {"add project", [&] { QCOMPARE(projects.addProject(gamma, "First"), 3); }},
        {"edit project", [&] { projects.updateProject(2, gamma); }},
        {"add task", [&] { QCOMPARE(projects.addTask(2, docs), 1); }},
        {"edit task", [&] { projects.updateTask(21, docs); }},
    };
    // An unknown name would make value() return an empty std::function, and calling that throws.
    QVERIFY2(writers.contains(writer), qPrintable(writer));
    writers.value(writer)();
}

QString tst_QmStoreWrites::dump() const
{
    QStringList rows;
    // The counter tables belong to the comparison: a failed add must also leave the record numbers
    // as they were.
    for (const char *table : {"dbQmProjects", "dbQmTasks", "dbQmPeriods", "dbQmserial1", "dbQmserial2"}) {
        // A fixed row order is needed, because two dumps are compared as plain text.
        QSqlQuery q = sqlExec(m_db->database(), QString("SELECT * FROM %1 ORDER BY rowid").arg(table));
        while (q.next()) {
            QStringList fields;
            for (int i = 0; i < q.record().count(); ++i)
                fields << q.value(i).toString();
            rows << QString(table) + ": " + fields.join('|');
        }
    }
    return rows.join('\n');
}

void tst_QmStoreWrites::writerRowsTotalsAndSignals_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("rowSql");     // the row the writer wrote, as one text
    QTest::addColumn<QString>("row");
    QTest::addColumn<QString>("totals");     // seconds of projects 1, 2 | tasks 11, 12, 21
    QTest::addColumn<QStringList>("heard");

    // In SQL, joining text with NULL gives NULL, so columns that may be NULL are replaced by a
    // mark first. A missing end makes the difference NULL and reads as "open"; a NULL rate reads
    // "-", while a stored zero reads "0.0".
    const QString period = "SELECT iLinkToProjectCode || '/' || iLinkToTaskCode || ' ' "
                           "|| coalesce(CAST(round((dtEndTime - dtBeginTime) * 86400) AS INTEGER), 'open') || ' ' "
                           "|| coalesce(bPayable, '-') || ' ' || coalesce(fBilling, '-') || ' [' || sDescription "
                           "|| ']' FROM dbQmPeriods WHERE iCode = ";
    // The four flags stand together in the order hide, payable, paid up, track: "0101" is a
    // project that is payable and tracked, neither hidden nor paid up.
    const QString project = "SELECT sProjectName || ' ' || coalesce(iProgress, '-') || ' ' || coalesce(bHide, '-') "
                            "|| coalesce(bPayable, '-') || coalesce(bPaidup, '-') || coalesce(bTrack, '-') || ' ' || coalesce(iLinkToCustomerCode, '-') || ' [' "
                            "|| coalesce(sDescription, '') || ']' FROM dbQmProjects WHERE iCode = ";
    // The two flags are hide and track only, so "10" is a hidden task and "01" one that is only
    // tracked.
    const QString task = "SELECT iLinkToProjectCode || ' ' || sTaskName || ' ' || coalesce(iProgress, '-') || ' ' "
                         "|| coalesce(bHide, '-') || coalesce(bTrackOnly, '-') || ' ' || coalesce(iLastSelectedPeriod, '-') FROM dbQmTasks WHERE iCode = ";
    // The totals of the untouched file: 7200 s each for Build and Test make 14400 s for Alpha, and
    // Beta has 0 because open periods add nothing.
    const QString before = "14400 0|7200 7200 0";

    // An empty description is stored as one blank.
    QTest::newRow("add period") << "add period" << period + "5" << "1/12 3600 1 12.5 [ ]"
                                << "18000 0|7200 10800 0" << QStringList{"periods 12:5", "totals 1|12"};
    // An open period leaves the totals as they were, yet the totals signal is still sent.
    QTest::newRow("add running period") << "add running period" << period + "5" << "1/12 open 1 12.5 [open]"
                                        << before << QStringList{"periods 12:5", "totals 1|12"};
    QTest::newRow("edit period") << "edit period" << period + "2" << "1/12 3600 1 12.5 [ ]"
                                 << "10800 0|7200 3600 0" << QStringList{"periods 12:2", "totals 1|12"};
    // The period leaves one task and joins the other: both hear of it, both projects' totals follow.
    QTest::newRow("move period") << "move period" << period + "1" << "2/21 7200 0 - [a]"
                                 << "7200 7200|0 7200 7200"
                                 << QStringList{"periods 11:1", "periods 21:1", "totals 1,2|11,21"};
    // The signal names a period that is gone by then. The task remains, so its total is 0 and not
    // "-".
    QTest::newRow("delete period") << "delete period" << "SELECT count(*) FROM dbQmPeriods WHERE iCode = 1" << "0"
                                   << "7200 0|0 7200 0" << QStringList{"periods 11:1", "totals 1|11"};
    // The deleted task has no row left, hence "-" for its total, and the totals signal names only
    // the project.
    QTest::newRow("delete task") << "delete task" << "SELECT count(*) FROM dbQmPeriods WHERE iLinkToTaskCode = 12"
                                 << "0" << "7200 0|7200 - 0" << QStringList{"task 1/12", "totals 1|"};
    // Here the totals signal names the deleted tasks and no project, the reverse of deleting a
    // task.
    QTest::newRow("delete project") << "delete project" << "SELECT count(*) FROM dbQmTasks" << "1"
                                    << "- 0|- - 0" << QStringList{"project 1", "totals |11,12"};
    // Start ends both open periods at the clock's now and begins one on Build.
    QTest::newRow("start") << "start" << period + "5" << "1/11 open 0 0.0 [ ]" << "14400 75600|7200 7200 75600"
                           << QStringList{"periods 11:5", "periods 21:3,4", "totals 2|21"};
    // From 1:30 to 12:00 is 37800 s by the wall clock, although only 34200 s pass on a day that
    // skips an hour. Both open periods end, so Ship gets 2 * 37800 = 75600 s.
    QTest::newRow("stop") << "stop" << period + "3" << "2/21 37800 0 - [c]" << "14400 75600|7200 7200 75600"
                          << QStringList{"periods 21:3,4", "totals 2|21"};
    QTest::newRow("hide task") << "hide task" << task + "12" << "1 Test - 10 -" << before
                               << QStringList{"task 1/12"};
    QTest::newRow("project progress") << "project progress" << project + "2" << "Beta 40 0000 - []" << before
                                      << QStringList{"project 2"};
    QTest::newRow("remember period") << "remember period" << task + "11" << "1 Build - 00 1" << before
                                     << QStringList{"task 1/11"};
    // A new project comes with its first task, which takes the project's flags.
    QTest::newRow("add project") << "add project" << project + "3"
                                 << "Gamma 5 0101 - [new]" << before << QStringList{"project 3"};
    // The same writer again, now looking at the task: project 3's track flag has become the task's
    // track-only flag. Its code is 1 although 11, 12 and 21 exist, so task numbers do not continue
    // from the highest one.
    QTest::newRow("add project's task") << "add project" << task + "1" << "3 First 0 01 -" << before
                                        << QStringList{"project 3"};
    QTest::newRow("edit project") << "edit project" << project + "2" << "Gamma 5 0101 - [new]" << before
                                  << QStringList{"project 2"};
    QTest::newRow("add task") << "add task" << task + "1" << "2 Docs - 01 -" << before << QStringList{"task 2/1"};
    QTest::newRow("edit task") << "edit task" << task + "21" << "2 Docs - 01 -" << before
                               << QStringList{"task 2/21"};
}

void tst_QmStoreWrites::writerRowsTotalsAndSignals()
{
    QFETCH(QString, writer);
    QFETCH(QString, rowSql);
    QFETCH(QString, row);
    QFETCH(QString, totals);
    QFETCH(QStringList, heard);
    run(writer);
    QCOMPARE(value(rowSql), row);
    // The inner SELECT yields NULL when the row is gone, which coalesce turns into "-". Rounding
    // comes before the cast because a cast truncates: a day fraction that gives 7199.9999 would
    // otherwise count as 7199.
    const QString seconds = "coalesce((SELECT CAST(round(dtWorkTime * 86400) AS INTEGER) FROM %1 WHERE iCode = %2), '-')";
    QStringList p, t;
    for (int code : {1, 2})
        p << value("SELECT " + seconds.arg("dbQmProjects").arg(code));
    for (int code : {11, 12, 21})
        t << value("SELECT " + seconds.arg("dbQmTasks").arg(code));
    QCOMPARE(p.join(' ') + '|' + t.join(' '), totals);
    // The listeners are called directly while the writer runs, so the list is complete here
    // without an event loop. Comparing whole lists checks the order of the signals and that no
    // others came.
    QCOMPARE(m_heard, heard);
    QCOMPARE(m_boxes->count(), 0);
}

void tst_QmStoreWrites::failedWriteKeepsFileAndStaysSilent_data()
{
    QTest::addColumn<QString>("writer");
    // The text completes "CREATE TEMP TRIGGER ... BEFORE". Such a trigger fires per row, so the
    // writer must really touch a row of that table for the statement to fail.
    QTest::addColumn<QString>("failing");   // the statement that fails, after others succeeded
    QTest::newRow("add period: its totals") << "add period" << "UPDATE ON dbQmProjects";
    QTest::newRow("edit period: its totals") << "edit period" << "UPDATE ON dbQmTasks";
    QTest::newRow("move period: its totals") << "move period" << "UPDATE ON dbQmProjects";
    QTest::newRow("delete task: the task row") << "delete task" << "DELETE ON dbQmTasks";
    QTest::newRow("start: the new period") << "start" << "INSERT ON dbQmPeriods";
    QTest::newRow("stop: the totals") << "stop" << "UPDATE ON dbQmTasks";
    QTest::newRow("add project: the project row") << "add project" << "INSERT ON dbQmProjects";
    QTest::newRow("add task: the task row") << "add task" << "INSERT ON dbQmTasks";
    QTest::newRow("edit task") << "edit task" << "UPDATE ON dbQmTasks";
}

void tst_QmStoreWrites::failedWriteKeepsFileAndStaysSilent()
{
    QFETCH(QString, writer);
    QFETCH(QString, failing);
    const QString kept = dump();
    // ABORT undoes only the refused statement and leaves the transaction open, so undoing the
    // earlier statements is up to the writer. A temporary trigger belongs to the connection and is
    // not written to the file under test.
    sqlExec(m_db->database(), "CREATE TEMP TRIGGER failing BEFORE " + failing + " BEGIN SELECT RAISE(ABORT, 'refused'); END");
    QVERIFY_THROWS_EXCEPTION(SqlError, run(writer));
    sqlExec(m_db->database(), "DROP TRIGGER failing");
    QCOMPARE(dump(), kept);
    // A signal sent before the whole write had succeeded would show up here.
    QVERIFY(m_heard.isEmpty());
}

QTEST_MAIN(tst_QmStoreWrites)
#include "tst_QmStoreWrites.moc"
