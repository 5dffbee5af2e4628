#include "app/data/QmDatabase.h"
#include "app/data/QmPeriodStore.h"
#include "app/data/QmRecorder.h"
#include "platform/sql/OleDate.h"
#include "platform/sql/SqlExec.h"
#include "tests/app/data/DataFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TimeZoneGuard.h"

#include <QMap>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <optional>

// The period store on a small file, and the recorder that runs Start and Stop through it.
class tst_QmPeriodStore : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void cascadesDeleteOnlyTheirRows_data();
    void cascadesDeleteOnlyTheirRows();
    void failedCascadeChangesNothing();
    void runningPeriodAndNotes();
    void recorderStartStopAndSignals();
    void recorderTicks_data();
    void recorderTicks();
    void panelStopEndsOnlyTheRunningPeriod();
    void recordedTimesAreWholeSeconds_data();
    void totalsCountTheShownSeconds();
    void recordedTimesAreWholeSeconds();
    void incrementalTotalsEqualFullRecompute_data();
    void incrementalTotalsEqualFullRecompute();
    void periodListOfATask_data();
    void periodListOfATask();
    void periodsAroundATime();

private:
    QString count(const QString &where) const;
    // dtWorkTime of every project (negative codes) and task, exactly as stored.
    QMap<qint64, double> totals() const;
    int openPeriods() const
    {
        return sqlValue(m_db->database(), "SELECT count(*) FROM dbQmPeriods WHERE dtEndTime IS NULL").toInt();
    }
    std::optional<TimeZoneGuard> m_zone;
    QTemporaryDir *m_dir = nullptr;
    ScriptedMessageBoxPresenter *m_boxes = nullptr;
    FakeClockGuard *m_clock = nullptr;
    QmDatabase *m_db = nullptr;
    QString m_file;
};

const QDateTime kNow(QDate(2026, 3, 29), QTime(12, 0));   // the day clocks go forward in Europe

void tst_QmPeriodStore::init()
{
    m_zone.emplace("Europe/Berlin");
    m_dir = new QTemporaryDir;
    m_boxes = new ScriptedMessageBoxPresenter;
    m_clock = new FakeClockGuard(kNow);
    m_file = fixture::fromTemplate(m_dir->filePath("store.qmz"));
    const double morning = toOleDate(QDateTime(QDate(2026, 3, 29), QTime(1, 30)));
    fixture::exec(m_file,
                  {"INSERT INTO dbQmProjects (iCode, sProjectName) VALUES (1, 'Alpha'), (2, 'Beta')",
                   "INSERT INTO dbQmTasks (iCode, iLinkToProjectCode, sTaskName, bPayable) VALUES "
                   "(11, 1, 'Build', 1), (12, 1, 'Test', 0), (21, 2, 'Ship', 1)",
                   QString("INSERT INTO dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, "
                           "dtEndTime, sDescription) VALUES (1, 1, 11, %1, %2, 'a'), (2, 1, 12, %1, %2, 'b'), "
                           "(3, 2, 21, %1, NULL, 'c'), (4, 2, 21, %1, NULL, 'd')")
                       .arg(morning, 0, 'g', 17)
                       .arg(morning + 2.0 / 24, 0, 'g', 17)});
    m_db = new QmDatabase;
    m_db->setSettingsPath(m_dir->filePath("qmz.ini"));
    QCOMPARE(m_db->openDatabase(m_file), QmDatabase::OpenResult::Opened);
}

void tst_QmPeriodStore::cleanup()
{
    delete m_db;
    delete m_clock;
    delete m_boxes;
    delete m_dir;
    m_zone.reset();
}

QString tst_QmPeriodStore::count(const QString &where) const
{
    return QString("%1/%2/%3")
        .arg(sqlValue(m_db->database(), "SELECT count(*) FROM dbQmProjects WHERE " + where).toInt())
        .arg(sqlValue(m_db->database(), "SELECT count(*) FROM dbQmTasks WHERE " + where).toInt())
        .arg(sqlValue(m_db->database(), "SELECT count(*) FROM dbQmPeriods WHERE " + where).toInt());
}

void tst_QmPeriodStore::cascadesDeleteOnlyTheirRows_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("left");   // projects/tasks/periods
    QTest::newRow("project") << "project" << "1/1/2";
    QTest::newRow("task") << "task" << "2/2/3";
    QTest::newRow("period") << "period" << "2/3/3";
}

void tst_QmPeriodStore::cascadesDeleteOnlyTheirRows()
{
    QFETCH(QString, what);
    QFETCH(QString, left);
    QmPeriodStore store(m_db->database());
    if (what == "project")
        store.deleteProject(1);
    else if (what == "task")
        store.deleteTask(12);
    else
        store.deletePeriod(2);
    QCOMPARE(count("1"), left);
}

void tst_QmPeriodStore::failedCascadeChangesNothing()
{
    sqlExec(m_db->database(), "CREATE TEMP TRIGGER keepAlpha BEFORE DELETE ON dbQmProjects "
                              "BEGIN SELECT RAISE(ABORT, 'kept'); END");
    QVERIFY_THROWS_EXCEPTION(SqlError, QmPeriodStore(m_db->database()).deleteProject(1));
    QCOMPARE(count("1"), QString("2/3/4"));
}

void tst_QmPeriodStore::runningPeriodAndNotes()
{
    QmPeriodStore store(m_db->database());
    // Two open periods begun together: the higher number is the running one.
    QCOMPARE(store.runningPeriodCode(), 4);
    store.storeRunningNote(4, "  \n ");
    QCOMPARE(store.periodNote(4), QString(" "));
    store.endPeriod(4, toOleDate(kNow), "done");
    QCOMPARE(store.runningPeriodCode(), 3);
    QCOMPARE(fromOleDate(sqlValue(m_db->database(), "SELECT dtEndTime FROM dbQmPeriods WHERE iCode = 4").toDouble()),
             WallClock(kNow));
    QCOMPARE(store.periodNote(4), QString("done"));

    // The panel's lists: by number, hidden ones only when asked for.
    store.setTaskHidden(12, true);
    QCOMPARE(store.panelTasks(false).size(), 2);
    QCOMPARE(store.panelTasks(true).at(1).name, QString("Test"));
    QCOMPARE(store.panelTasks(true).at(2).project, 2);
    QCOMPARE(store.periodsOf(1, 21).size(), 4);
}

void tst_QmPeriodStore::recorderStartStopAndSignals()
{
    QmRecorder recorder(m_db);
    QSignalSpy recording(&recorder, &QmRecorder::recordingChanged);
    QSignalSpy lines(&recorder, &QmRecorder::runningTimeChanged);
    QSignalSpy stopped(&recorder, &QmRecorder::stopped);

    const qint64 period = recorder.start(1, 11, "Alpha", "Build", Currency::fromDouble(50));
    QVERIFY(period != 0);
    QVERIFY(recorder.isRecording());
    QCOMPARE(recorder.begin(), WallClock(kNow));
    QCOMPARE(recording.takeFirst().at(0).toBool(), true);
    // Start ended the two periods left open.
    QCOMPARE(openPeriods(), 1);

    m_clock->advanceSecs(65);
    recorder.tick();
    QVERIFY(lines.takeLast().at(0).toString().endsWith(" - 00:01:05 "));

    QVERIFY(recorder.stop());
    QVERIFY(!recorder.isRecording());
    QCOMPARE(recording.takeFirst().at(0).toBool(), false);
    QCOMPARE(lines.takeLast().at(0).toString(), QString());
    QCOMPARE(stopped.count(), 1);
    QCOMPARE(openPeriods(), 0);
    QCOMPARE(m_boxes->count(), 0);
}

void tst_QmPeriodStore::recorderTicks_data()
{
    QTest::addColumn<bool>("sound");
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("open");
    QTest::addColumn<QString>("line");   // "" when no line came, "-" for the cleared line
    QTest::addColumn<int>("ticks");
    QTest::newRow("silent") << false << false << true << "Build" << 0;
    QTest::newRow("with sound") << true << false << true << "Build" << 1;
    QTest::newRow("held while a modal window is up") << true << true << true << "" << 0;
    QTest::newRow("no file open") << true << false << false << "-" << 0;
}

// Each second shows the line, then asks for the tick when sound is on; a held second does neither.
void tst_QmPeriodStore::recorderTicks()
{
    QFETCH(bool, sound);
    QFETCH(bool, held);
    QFETCH(bool, open);
    QFETCH(QString, line);
    QFETCH(int, ticks);
    QmRecorder recorder(m_db);
    recorder.setSound(sound);
    recorder.setHoldLine([held] { return held; });
    QVERIFY(recorder.start(1, 11, "Alpha", "Build", Currency::fromDouble(50)) != 0);
    if (!open)
        m_db->closeConnection();
    QSignalSpy lines(&recorder, &QmRecorder::runningTimeChanged);
    QSignalSpy sounded(&recorder, &QmRecorder::tickSounded);
    recorder.tick();
    QCOMPARE(lines.count(), line.isEmpty() ? 0 : 1);
    if (line == "-")
        QCOMPARE(lines.first().at(0).toString(), QString());
    else if (!line.isEmpty())
        QVERIFY(lines.first().at(0).toString().contains(line));
    QCOMPARE(sounded.count(), ticks);
}

void tst_QmPeriodStore::panelStopEndsOnlyTheRunningPeriod()
{
    QmRecorder recorder(m_db);
    recorder.follow("Beta", "Ship");
    QSignalSpy stopped(&recorder, &QmRecorder::stopped);
    m_clock->advanceSecs(60);
    recorder.stopWithNote(QString());
    QCOMPARE(stopped.count(), 1);
    QVERIFY(!recorder.isRecording());
    QCOMPARE(sqlValue(m_db->database(), "SELECT iCode FROM dbQmPeriods WHERE dtEndTime IS NULL").toInt(), 3);
    QCOMPARE(QmPeriodStore(m_db->database()).periodNote(4), QString(" "));
    // The task of the ended period has its hours now.
    QVERIFY(sqlValue(m_db->database(), "SELECT dtWorkTime FROM dbQmTasks WHERE iCode = 21").toDouble() > 0.4);
}

void tst_QmPeriodStore::recordedTimesAreWholeSeconds_data()
{
    QTest::addColumn<int>("action");      // 0 Start, 1 Start and Stop a while later, 2 the panel's Stop
    QTest::addColumn<QString>("stored");  // the value written
    QTest::addColumn<int>("seconds");     // after kNow
    const QString newest = QStringLiteral("(SELECT max(iCode) FROM dbQmPeriods)");
    QTest::newRow("Start: the new period's begin") << 0 << "SELECT dtBeginTime FROM dbQmPeriods WHERE iCode = " + newest << 0;
    QTest::newRow("Start: the end of a period left open") << 0 << "SELECT dtEndTime FROM dbQmPeriods WHERE iCode = 3" << 0;
    QTest::newRow("Stop") << 1 << "SELECT dtEndTime FROM dbQmPeriods WHERE iCode = " + newest << 65;
    QTest::newRow("the panel's Stop") << 2 << "SELECT dtEndTime FROM dbQmPeriods WHERE iCode = 4" << 0;
}

// Every "now" the recorder writes is the whole second the editors and lists show, so a recorded
// period's shown times give its length and amount.
void tst_QmPeriodStore::recordedTimesAreWholeSeconds()
{
    QFETCH(int, action);
    QFETCH(QString, stored);
    QFETCH(int, seconds);
    QmRecorder recorder(m_db);
    m_clock->set(kNow.addMSecs(987));
    if (action == 2) {
        recorder.follow("Beta", "Ship");
        recorder.stopWithNote(QStringLiteral("note"));
    } else {
        QVERIFY(recorder.start(1, 11, "Alpha", "Build", Currency::fromDouble(50)) != 0);
        if (action == 1) {
            m_clock->advanceMSecs(65 * 1000 - 600);
            QVERIFY(recorder.stop());
        }
    }
    QCOMPARE(fromOleDate(sqlValue(m_db->database(), stored).toDouble()), WallClock(kNow.addSecs(seconds)));
    QCOMPARE(m_boxes->count(), 0);
}

// Work-time totals add the lengths the lists show: times an older version stored with milliseconds
// count at their whole seconds (10:00:00.900 to 10:00:05.100 is 5 s, not 4.2 s).
void tst_QmPeriodStore::totalsCountTheShownSeconds()
{
    const QDate day(2026, 3, 2);
    const double begin = toOleDate(WallClock(day, QTime(10, 0, 0, 900)));
    const double end = toOleDate(WallClock(day, QTime(10, 0, 5, 100)));
    sqlExec(m_db->database(), "UPDATE dbQmPeriods SET dtBeginTime = ?, dtEndTime = ? WHERE iCode IN (1, 2)",
            {begin, end});
    QVERIFY(m_db->reCalcWorkTime());
    QCOMPARE(qRound64(sqlValue(m_db->database(), "SELECT dtWorkTime FROM dbQmTasks WHERE iCode = 11").toDouble()
                      * 86400000.0), qint64(5000));
    QCOMPARE(qRound64(sqlValue(m_db->database(), "SELECT dtWorkTime FROM dbQmProjects WHERE iCode = 1").toDouble()
                      * 86400000.0), qint64(10000));
}

void tst_QmPeriodStore::periodListOfATask_data()
{
    QTest::addColumn<bool>("filtered");
    QTest::addColumn<QList<qint64>>("codes");
    QTest::newRow("all") << false << QList<qint64>{1, 50, 51, 52, 53};
    // From 46001 to 46003: no running period, none ending after the end.
    QTest::newRow("date filter") << true << QList<qint64>{51, 52};
}

// The list of one task of one project is in iCode order, whatever order the periods' times give,
// and holds neither the task's periods filed under another project nor those of other tasks.
void tst_QmPeriodStore::periodListOfATask()
{
    QFETCH(bool, filtered);
    QFETCH(QList<qint64>, codes);
    sqlExec(m_db->database(),
            "INSERT INTO dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime) VALUES "
            "(50, 1, 11, 46005, 46005.5), (51, 1, 11, 46002, 46002.5), (52, 1, 11, 46001, 46001.1), "
            "(53, 1, 11, 46002.2, NULL), (54, 2, 11, 46002, 46002.1), (55, 1, 12, 46002, 46002.1)");
    const TPeriodFilter filter = filtered ? TPeriodFilter(std::make_pair(46001.0, 46003.0)) : std::nullopt;
    QList<qint64> listed;
    for (const TPeriodRow &row : QmPeriodStore(m_db->database()).periods(1, 11, filter)) {
        listed << row.iCode;
        QCOMPARE(row.dtEndTime.has_value(), row.iCode != 53);
    }
    QCOMPARE(listed, codes);
}

QMap<qint64, double> tst_QmPeriodStore::totals() const
{
    QMap<qint64, double> t;
    QSqlQuery q = sqlExec(m_db->database(), "SELECT -iCode, dtWorkTime FROM dbQmProjects UNION ALL "
                                            "SELECT iCode, dtWorkTime FROM dbQmTasks");
    while (q.next())
        t.insert(q.value(0).toLongLong(), q.value(1).toDouble());
    return t;
}

void tst_QmPeriodStore::incrementalTotalsEqualFullRecompute_data()
{
    QTest::addColumn<QString>("edit");
    for (const char *edit : {"add", "edit", "edit reversed", "edit across tasks", "move", "delete period",
                             "delete task", "delete project", "start", "stop", "panel stop"})
        QTest::newRow(edit) << edit;
}

// Each edit recomputes only the totals it touches; they must be bit for bit those of the full pass
// over all periods, which the file then gets.
void tst_QmPeriodStore::incrementalTotalsEqualFullRecompute()
{
    QFETCH(QString, edit);
    // Many periods of odd lengths, some of years (floating-point sums of them depend on their
    // order), reversed ones, ends off the millisecond grid, and periods filed under a task of
    // another project.
    sqlExec(m_db->database(),
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
            "INSERT INTO dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime) "
            "SELECT 100 + i, CASE WHEN i % 3 = 2 THEN 2 ELSE 1 END, CASE i % 3 WHEN 0 THEN 11 WHEN 1 THEN 12 ELSE 21 END, "
            "46000 + i * 0.0137913, 46000 + i * 0.0137913 + CASE WHEN i % 7 = 0 THEN 3000 + i / 7.0 ELSE "
            "CASE WHEN i % 17 = 0 THEN -1 ELSE 1 END * ((i * 7919) % 1000) / 7777.0 END "
            "+ CASE WHEN i % 5 = 0 THEN 1e-9 ELSE 0 END FROM n");
    sqlExec(m_db->database(), "UPDATE dbQmPeriods SET iLinkToProjectCode = 2 WHERE iCode IN (103, 106)");
    QVERIFY(m_db->reCalcWorkTime());
    const QMap<qint64, double> before = totals();
    {
        // The fixture is one where the order matters: project 1's periods added in the order they
        // were recorded miss the full recompute's total.
        double recorded = 0;
        QSqlQuery q = sqlExec(m_db->database(), "SELECT abs(dtEndTime - dtBeginTime) FROM dbQmPeriods "
                                                "WHERE iLinkToProjectCode = 1 AND dtEndTime IS NOT NULL ORDER BY iCode");
        while (q.next())
            recorded += q.value(0).toDouble();
        QVERIFY(recorded != before.value(-1));
    }

    QmPeriodStore store(m_db->database());
    const QSqlDatabase db = m_db->database();
    m_clock->advanceSecs(3333);
    if (edit == "add") {
        sqlExec(db, "INSERT INTO dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime) "
                    "VALUES (900, 1, 12, 46001.123456, 46001.98765)");
        store.updatePeriodTotals(900);
    } else if (edit == "edit" || edit == "edit reversed") {
        sqlExec(db, "UPDATE dbQmPeriods SET dtEndTime = ? WHERE iCode = 150",
                {edit == "edit" ? 46003.3141592 : 45990.0});
        store.updatePeriodTotals(150);
    } else if (edit == "edit across tasks") {
        // A period of project 2 filed under task 11 of project 1.
        sqlExec(db, "UPDATE dbQmPeriods SET dtBeginTime = dtBeginTime - 0.3 WHERE iCode = 103");
        store.updatePeriodTotals(103);
    } else if (edit == "move") {
        QVERIFY(store.movePeriod(103, 21));
    } else if (edit == "delete period") {
        store.deletePeriod(150);
    } else if (edit == "delete task") {
        store.deleteTask(11);
    } else if (edit == "delete project") {
        store.deleteProject(2);
    } else if (edit == "start") {
        QVERIFY(m_db->startRecording(1, 12, Currency::fromDouble(50)) != 0);
    } else if (edit == "stop") {
        QVERIFY(m_db->stopRecording());
    } else {
        QmRecorder recorder(m_db);
        recorder.follow("Beta", "Ship");
        recorder.stopWithNote("note");
    }
    const QMap<qint64, double> incremental = totals();
    QVERIFY2(incremental != before, "the edit changed no total");
    QVERIFY(m_db->reCalcWorkTime());
    QCOMPARE(incremental, totals());
}

// The edit dialog's check counts the periods a time falls in; through the span index it must give
// the count of the plain scan for every time, however long the periods.
void tst_QmPeriodStore::periodsAroundATime()
{
    const QSqlDatabase db = m_db->database();
    // Overlapping short ones, a working day, a month, two years, a reversed one, one of no length,
    // one without a start, running ones (the fixture's), and lengths right at the class limits.
    const double t0 = 46100.25;
    const QList<std::pair<QVariant, QVariant>> periods = {
        {t0, t0 + 0.02}, {t0 + 0.01, t0 + 0.05}, {t0 + 0.015, t0 + 0.016}, {t0 - 0.3, t0 + 0.2},
        {t0 - 20, t0 + 10}, {t0 - 700, t0 + 30}, {t0 + 0.04, t0 + 0.03}, {t0 + 0.06, t0 + 0.06},
        {QVariant(), t0 + 0.01}, {t0 - 0.125, t0}, {t0 - 2, t0 + 0.0000001}, {t0 - 64, t0 - 0.5},
        {t0 + 0.5, t0 + 64.5}, {t0 - 64.0000001, t0 + 0.07}};
    qint64 code = 500;
    for (const auto &[begin, end] : periods)
        sqlExec(db, "INSERT INTO dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime) "
                    "VALUES (?, 1, 11, ?, ?)", {code++, begin, end});
    QList<double> times = {t0 - 1000, t0 + 1000, t0 - 64.25, t0 - 0.5000001, t0 + 0.012345};
    for (const auto &[begin, end] : periods)
        for (const QVariant &edge : {begin, end})
            if (!edge.isNull())
                times << edge.toDouble() << std::nextafter(edge.toDouble(), 0.0) << std::nextafter(edge.toDouble(), 1e9);
    QmPeriodStore store(db);
    for (double time : times)
        QCOMPARE(store.periodsAround(time),
                 sqlValue(db, "SELECT count(*) FROM dbQmPeriods WHERE ? BETWEEN dtBeginTime AND dtEndTime", {time})
                     .toLongLong());
    QCOMPARE(store.periodsAround(t0 + 0.0155), 7);   // the month and the two years among them

    // Every count searches the span index of a new file (a template whose index differs from the
    // query's classes would scan all periods).
    QSqlQuery plan(db);
    QVERIFY(plan.prepare("EXPLAIN QUERY PLAN " + QmPeriodStore::periodsAroundSql()));
    for (int i = 0; i < 11; ++i)
        plan.bindValue(i, t0);
    QVERIFY(plan.exec());
    int searches = 0;
    while (plan.next()) {
        const QString step = plan.value(3).toString();
        QVERIFY2(!step.startsWith("SCAN dbQmPeriods"), qPrintable(step));
        searches += step.startsWith("SEARCH dbQmPeriods USING INDEX ixPeriodsSpan") ? 1 : 0;
    }
    QCOMPARE(searches, 4);
}

QTEST_MAIN(tst_QmPeriodStore)
#include "tst_QmPeriodStore.moc"
