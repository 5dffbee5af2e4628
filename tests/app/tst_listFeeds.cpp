/*
 * Runs three list feeds against a real data file and compares what they show as plain text. init()
 * fills a fresh file with fixed rows, loads the feeds and logs their signals in m_heard. Each data
 * row of listsFollowWrites() makes one store write, then compares the texts of all three models,
 * the log and the number of message boxes. The failure test writes nothing: it breaks the reads
 * and emits the change hub's signals itself. Project 1 and task 11 are shown throughout, so the
 * expected result depends on whether a write touches them.
 */
#include "app/data/QmDataChanges.h"
#include "app/data/QmDatabase.h"
#include "app/data/QmProjectStore.h"
#include "app/qmbListFeeds.h"
#include "platform/sql/OleDate.h"
#include "tests/app/data/DataFixture.h"
#include "tests/support/ReadFailures.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TimeZoneGuard.h"

#include <QTemporaryDir>
#include <QTest>
#include <functional>

// The project, task and period lists with no window around: written through the stores, each
// list follows the change hub by itself (rows added, changed, removed, totals) and tells what the
// window must do about the current row.
class tst_listFeeds : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void listsFollowWrites_data();
    void listsFollowWrites();
    void failedReadIsToldAfterTheAnnouncement_data();
    void failedReadIsToldAfterTheAnnouncement();

private:
    QTemporaryDir *m_dir = nullptr;
    TimeZoneGuard *m_zone = nullptr;
    ScriptedMessageBoxPresenter *m_boxes = nullptr;
    QmDatabase *m_db = nullptr;
    // The feeds get its address in init(), so it must outlive them; as a member it does, since
    // they go in cleanup().
    TRowColors m_colors;
    TProjectListFeed *m_projects = nullptr;
    TTaskListFeed *m_tasks = nullptr;
    TPeriodListFeed *m_periods = nullptr;
    // What the feeds signalled, in order. Tests compare the whole list, so an extra signal fails
    // just as a missing one does.
    QStringList m_heard;
};

namespace {

// 1:30 on the day clocks go forward in Europe, as stored.
double morning()
{
    return toOleDate(QDateTime(QDate(2026, 3, 29), QTime(1, 30)));
}
// An hour as a fraction of a day, the unit of the stored times. morning() + kHour is 2:30, which
// the clock skips that night in Berlin, yet the expected lengths stay plain 60 minutes.
constexpr double kHour = 1.0 / 24;

int minutes(double days)
{
    // Rounds because day fractions are seldom exact in a double: an hour that comes out as 59.9999
    // must read 60, not 59.
    return qRound(days * 24 * 60);
}

// "code name minutes" per row, '|' between rows, then the progress when there is one.
QString text(const TNamedListModel *model)
{
    // Rows keep the model's order, so the text checks the sorting too. A progress of 0 adds
    // nothing: "12 Test 60", but "12 Test 60 50%" at 50.
    QStringList rows;
    for (const TListRow &r : model->rows())
        rows << QString("%1 %2 %3%4")
                    .arg(r.code)
                    .arg(r.name)
                    .arg(minutes(r.workTime))
                    .arg(r.progress ? QString(" %1%").arg(r.progress) : QString());
    return rows.join('|');
}

// "code begin-minute+length" per row (begin counted from 1:30; "open" while running).
QString text(const TPeriodListModel *model)
{
    QStringList rows;
    // A period that begins three hours after 1:30 and lasts half an hour reads "5 180+30", or "5
    // 180+open" when it has no end.
    for (const TPeriodRow &r : model->rows())
        rows << QString("%1 %2+%3")
                    .arg(r.iCode)
                    .arg(minutes(r.dtBeginTime - morning()))
                    .arg(r.dtEndTime ? QString::number(minutes(*r.dtEndTime - r.dtBeginTime)) : QString("open"));
    return rows.join('|');
}

} // namespace

void tst_listFeeds::init()
{
    // Must come first: morning() builds a local time, so the rows written below depend on the
    // zone.
    m_zone = new TimeZoneGuard("Europe/Berlin");
    m_dir = new QTemporaryDir;
    m_boxes = new ScriptedMessageBoxPresenter;
    // The rows go straight into the file before the database opens it, so the feeds meet them
    // through load() and not as announced changes.
    const QString file = fixture::fromTemplate(m_dir->filePath("feeds.qmz"));
    // Alpha: Build (periods 1 and 2, an hour each) and Test (period 3); Beta: Ship (period 4).
    fixture::exec(file,
                  {"INSERT INTO dbQmProjects (iCode, sProjectName) VALUES (1, 'Alpha'), (2, 'Beta')",
                   "INSERT INTO dbQmTasks (iCode, iLinkToProjectCode, sTaskName) VALUES "
                   "(11, 1, 'Build'), (12, 1, 'Test'), (21, 2, 'Ship')",
                   QString("INSERT INTO dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, "
                           "dtEndTime, sDescription) VALUES (1, 1, 11, %1, %2, 'a'), (2, 1, 11, %2, %3, 'b'), "
                           "(3, 1, 12, %1, %2, 'c'), (4, 2, 21, %1, %2, 'd')")
                       .arg(morning(), 0, 'g', 17)
                       .arg(morning() + kHour, 0, 'g', 17)
                       .arg(morning() + 2 * kHour, 0, 'g', 17)});
    m_db = new QmDatabase;
    m_db->setSettingsPath(m_dir->filePath("qmz.ini"));
    QCOMPARE(m_db->openDatabase(file), QmDatabase::OpenResult::Opened);
    // The last argument makes the database the parent of each feed, which is why cleanup() deletes
    // the database and none of the feeds.
    m_projects = new TProjectListFeed(m_db, &m_colors, m_db);
    m_tasks = new TTaskListFeed(m_db, &m_colors, m_db);
    m_periods = new TPeriodListFeed(m_db, m_db);
    QVERIFY(m_projects->load());
    // Alpha's tasks and, below, Build's periods are what the lists show; the expected texts in the
    // data rows rest on this choice.
    QVERIFY(m_tasks->load(1));
    QVERIFY(m_periods->load(1, 11, std::nullopt));
    // The same test object serves every data row, so the log of the row before must go. Connecting
    // only after the loads keeps their signals out of it.
    m_heard.clear();
    connect(m_projects, &TProjectListFeed::rowChanged, this, [this](qint64 code) { m_heard << QString("project %1 changed").arg(code); });
    // The flag becomes a suffix: code 2 gives "projects reset at 2, kept" when it is true and
    // "projects reset at 2" when it is false.
    connect(m_projects, &TProjectListFeed::wasReset, this, [this](qint64 code, bool stayed) {
        m_heard << QString("projects reset at %1%2").arg(code).arg(stayed ? ", kept" : "");
    });
    connect(m_tasks, &TTaskListFeed::rowChanged, this, [this](qint64 code) { m_heard << QString("task %1 changed").arg(code); });
    connect(m_tasks, &TTaskListFeed::wasReset, this, [this](qint64 code, bool stayed) {
        m_heard << QString("tasks reset at %1%2").arg(code).arg(stayed ? ", kept" : "");
    });
    connect(m_periods, &TPeriodListFeed::followed, this, [this] { m_heard << "periods followed"; });
}

void tst_listFeeds::cleanup()
{
    // The database goes first, taking the feeds with it and letting go of its file before the
    // temporary folder is removed. The zone, set first, is put back last.
    delete m_db;
    delete m_boxes;
    delete m_dir;
    delete m_zone;
}

void tst_listFeeds::listsFollowWrites_data()
{
    QTest::addColumn<QString>("writer");
    QTest::addColumn<QString>("projects");
    QTest::addColumn<QString>("tasks");
    QTest::addColumn<QString>("periods");
    QTest::addColumn<QStringList>("heard");

    // Totals in minutes before any write: Alpha has periods 1, 2 and 3, so 3 * 60 = 180, and Build
    // has periods 1 and 2, so 120. A data row spells out only the lists its write changes.
    const QString projects = "1 Alpha 180|2 Beta 60";
    const QString tasks = "11 Build 120|12 Test 60";
    const QString periods = "1 0+60|2 60+60";

    QTest::newRow("add project") << "add project" << projects + "|3 Gamma 0" << tasks << periods
                                 << QStringList{"projects reset at 3"};
    // Bravo still sorts after Alpha, so the row changes in place and no reset is expected.
    QTest::newRow("rename project") << "rename project" << "1 Alpha 180|2 Bravo 60" << tasks << periods
                                    << QStringList{"project 2 changed"};
    // A project that takes another place in the order replaces the rows; the window keeps it current.
    QTest::newRow("rename project before others") << "rename project to Aardvark" << "2 Aardvark 60|1 Alpha 180"
                                                  << tasks << periods << QStringList{"projects reset at 2, kept"};
    QTest::newRow("hide project") << "hide project" << "1 Alpha 180" << tasks << periods
                                  << QStringList{"projects reset at 2"};
    QTest::newRow("delete other project") << "delete project" << "1 Alpha 180" << tasks << periods
                                          << QStringList{"projects reset at 2"};
    // The new task gets code 1 although 11 and 12 are listed, and it stands between Build and
    // Test: the order goes by name, not by code.
    QTest::newRow("add task") << "add task" << projects << "11 Build 120|1 Docs 0|12 Test 60" << periods
                              << QStringList{"tasks reset at 1"};
    // Beta's tasks are not on show, so no list changes and nothing is signalled.
    QTest::newRow("add task elsewhere") << "add task to Beta" << projects << tasks << periods << QStringList{};
    QTest::newRow("rename task") << "rename task" << projects << "11 Build 120|12 Docs 60" << periods
                                 << QStringList{"task 12 changed"};
    // Hiding takes the row away but not its time: Alpha stays at 180. Deleting the same task below
    // brings Alpha down to 120.
    QTest::newRow("hide task") << "hide task" << projects << "11 Build 120" << periods
                               << QStringList{"tasks reset at 12"};
    // Only the progress changes: the row repaints in place and nobody needs to hear of it.
    QTest::newRow("task progress") << "task progress" << projects << "11 Build 120|12 Test 60 50%" << periods
                                   << QStringList{};
    QTest::newRow("delete task") << "delete task" << "1 Alpha 120|2 Beta 60" << "11 Build 120" << periods
                                 << QStringList{"tasks reset at 12"};
    QTest::newRow("add period") << "add period" << "1 Alpha 210|2 Beta 60" << "11 Build 150|12 Test 60"
                                << periods + "|5 180+30" << QStringList{"periods followed"};
    // A period without an end adds nothing to the totals; only the period list gains a row.
    QTest::newRow("add running period") << "add running period" << projects << tasks << periods + "|5 180+open"
                                        << QStringList{"periods followed"};
    // Period 1 shrinks from 60 to 30 minutes, so Alpha goes from 180 to 150 and Build from 120 to
    // 90. It keeps the first place although it now begins after period 2.
    QTest::newRow("edit period") << "edit period" << "1 Alpha 150|2 Beta 60" << "11 Build 90|12 Test 60"
                                 << "1 180+30|2 60+60" << QStringList{"periods followed"};
    // The hour of period 1 leaves Build (120 to 60) and Alpha (180 to 120) and goes to Beta (60 to
    // 120) through its task Ship, which is not shown.
    QTest::newRow("move period away") << "move period" << "1 Alpha 120|2 Beta 120" << "11 Build 60|12 Test 60"
                                      << "2 60+60" << QStringList{"periods followed"};
    QTest::newRow("delete period") << "delete period" << "1 Alpha 120|2 Beta 60" << "11 Build 60|12 Test 60"
                                   << "2 60+60" << QStringList{"periods followed"};
    // A period of a task not shown leaves the period list alone; its totals still show.
    QTest::newRow("period of another task") << "add period to Test" << "1 Alpha 210|2 Beta 60"
                                            << "11 Build 120|12 Test 90" << periods << QStringList{};
    // Both tasks hear of the move; once the row is shown the second is followed too.
    QTest::newRow("period moved in") << "move period in" << "1 Alpha 240|2 Beta 0" << "11 Build 180|12 Test 60"
                                     << periods + "|4 0+60" << QStringList{"periods followed", "periods followed"};
}

void tst_listFeeds::listsFollowWrites()
{
    QFETCH(QString, writer);
    QFETCH(QString, projects);
    QFETCH(QString, tasks);
    QFETCH(QString, periods);
    QFETCH(QStringList, heard);

    // Begins at 180 minutes, after the last stored period has ended at 120, and lasts 30.
    TPeriodValues half;
    half.begin = morning() + 3 * kHour;
    half.end = half.begin + kHour / 2;
    TPeriodValues running = half;
    running.end.reset();
    TProjectValues project;
    project.name = "Gamma";
    TTaskValues task;
    task.name = "Docs";

    QmPeriodStore store = m_db->periodStore();
    // Takes the database's own change hub, the one the feeds listen to; through another hub its
    // writes would not reach the lists.
    QmProjectStore projectStore(m_db->database(), *m_db->changes());
    // Keys match the "writer" column. The lambdas hold references to the locals above, and only
    // the chosen one runs, so a name set in one of them cannot affect another.
    const QHash<QString, std::function<void()>> writers{
        {"add project", [&] { projectStore.addProject(project, "First"); }},
        {"rename project", [&] { project.name = "Bravo"; projectStore.updateProject(2, project); }},
        {"rename project to Aardvark", [&] { project.name = "Aardvark"; projectStore.updateProject(2, project); }},
        {"hide project", [&] { store.setProjectHidden(2, true); }},
        {"delete project", [&] { store.deleteProject(2); }},
        {"add task", [&] { projectStore.addTask(1, task); }},
        {"add task to Beta", [&] { projectStore.addTask(2, task); }},
        {"rename task", [&] { projectStore.updateTask(12, task); }},
        {"hide task", [&] { store.setTaskHidden(12, true); }},
        {"task progress", [&] { store.setTaskProgress(12, 50); }},
        {"delete task", [&] { store.deleteTask(12); }},
        {"add period", [&] { store.addPeriod(1, 11, half); }},
        {"add running period", [&] { store.addPeriod(1, 11, running); }},
        {"edit period", [&] { store.updatePeriod(1, half); }},
        {"move period", [&] { QVERIFY(store.movePeriod(1, 21)); }},
        {"delete period", [&] { store.deletePeriod(1); }},
        {"add period to Test", [&] { store.addPeriod(1, 12, half); }},
        {"move period in", [&] { QVERIFY(store.movePeriod(4, 11)); }},
    };
    // An unknown name would yield an empty std::function, and calling that throws; this check
    // names the bad key instead.
    QVERIFY2(writers.contains(writer), qPrintable(writer));
    // A QVERIFY that fails inside a writer leaves only the lambda, so the comparisons below still
    // run. They follow at once, with no event loop in between: the lists must be up to date when
    // the write returns.
    writers.value(writer)();

    QCOMPARE(text(m_projects->model()), projects);
    QCOMPARE(text(m_tasks->model()), tasks);
    QCOMPARE(text(m_periods->model()), periods);
    QCOMPARE(m_heard, heard);
    QCOMPARE(m_boxes->count(), 0);
}

void tst_listFeeds::failedReadIsToldAfterTheAnnouncement_data()
{
    QTest::addColumn<QString>("announcement");
    QTest::newRow("project changed") << "project";
    QTest::newRow("task changed") << "task";
    QTest::newRow("periods changed") << "periods";
    // Both named lists fail to read their totals: one message.
    QTest::newRow("totals changed") << "totals";
}

// A message box inside an announcement would run its event loop while the other listeners wait:
// the lists keep their rows and the failure is told once the announcement is over.
void tst_listFeeds::failedReadIsToldAfterTheAnnouncement()
{
    QFETCH(QString, announcement);
    // Taken before the announcement, to show afterwards that a failed read neither empties nor
    // alters a list.
    const QString projects = text(m_projects->model()), tasks = text(m_tasks->model()),
                  periods = text(m_periods->model());
    QVERIFY(BreakListReads(m_db->database()));

    // The signals are emitted by hand, so no store write takes part and only the lists' reads can
    // fail. The codes name rows on show; a change elsewhere might need no read at all.
    QmDataChanges *changes = m_db->changes();
    if (announcement == "project")
        emit changes->projectChanged(2);
    else if (announcement == "task")
        emit changes->taskChanged(1, 12);
    else if (announcement == "periods")
        emit changes->periodsChanged(11, {1});
    else
        emit changes->totalsChanged({1}, {11});
    VerifyToldOnceAfterwards(*m_boxes);
    // A failed check inside the helper returns only from the helper, so the test has to stop here
    // by itself.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(text(m_projects->model()), projects);
    QCOMPARE(text(m_tasks->model()), tasks);
    QCOMPARE(text(m_periods->model()), periods);
}

QTEST_MAIN(tst_listFeeds)
#include "tst_listFeeds.moc"
