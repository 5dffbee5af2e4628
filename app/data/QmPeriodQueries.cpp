/*
 * Reads projects, tasks and periods into plain records, one select per call, with nothing cached
 * between calls. Project and task rows go through readRecords() and a reader that finds columns by
 * name; period queries read by position, so their column lists and value() numbers must change
 * together. periodsAround() counts the periods that contain a time by searching each length class
 * within a short range of starts. The index statement, that count and the join condition are built
 * from one shared class expression, because the index serves only a matching expression.
 */
#include "app/data/QmPeriodQueries.h"

#include "platform/sql/SqlExec.h"

#include <algorithm>

namespace {

// Columns are found by name, so the queries can use "select *" whatever the column order. A null
// number reads as 0, a null flag as false and a null text as empty.
void readNamed(const QSqlQuery &q, const QString &nameColumn, TNamedRecord &r)
{
    r.code = q.value(QStringLiteral("iCode")).toLongLong();
    r.name = q.value(nameColumn).toString();
    r.description = q.value(QStringLiteral("sDescription")).toString();
    r.workTime = q.value(QStringLiteral("dtWorkTime")).toDouble();
    r.progress = q.value(QStringLiteral("iProgress")).toInt();
    r.hide = q.value(QStringLiteral("bHide")).toInt() != 0;
    r.payable = q.value(QStringLiteral("bPayable")).toInt() != 0;
    r.paidUp = q.value(QStringLiteral("bPaidup")).toInt() != 0;
}

TProjectRecord readProject(const QSqlQuery &q)
{
    TProjectRecord r;
    readNamed(q, QStringLiteral("sProjectName"), r);
    r.track = q.value(QStringLiteral("bTrack")).toInt() != 0;
    r.lastTask = q.value(QStringLiteral("iCodeA")).toLongLong();
    return r;
}

TTaskRecord readTask(const QSqlQuery &q)
{
    TTaskRecord r;
    readNamed(q, QStringLiteral("sTaskName"), r);
    r.project = q.value(QStringLiteral("iLinkToProjectCode")).toLongLong();
    r.trackOnly = q.value(QStringLiteral("bTrackOnly")).toInt() != 0;
    r.lastPeriod = q.value(QStringLiteral("iLastSelectedPeriod")).toLongLong();
    return r;
}

// Record is deduced from the reader passed in. The query is taken by value because next() moves
// it, and callers hand over a temporary.
template<class Record>
QVector<Record> readRecords(QSqlQuery q, Record (*read)(const QSqlQuery &))
{
    QVector<Record> rows;
    while (q.next())
        rows.append(read(q));
    return rows;
}

// Periods by length: the longest length of each class (in days) but the last, which takes the rest.
// A period of a class that contains a time begins at most its class's length before it, so each
// class is searched within a window of start times (twice the length, wide of any rounding of the
// subtraction). Running periods sit in the first class, where they stay when stopped.
constexpr double kSpanClassLengths[] = {0.125, 2, 64};
// The limits repeat kSpanClassLengths and must change with it. The comparisons are strict: exactly
// 0.125 days is class 0, 1 day is class 1 and 64 days is class 2. A null dtEndTime makes each
// comparison null, so a running period falls to ELSE 0, as does one that ends before it begins.
constexpr char kSpanClass[] = "(CASE WHEN dtEndTime - dtBeginTime > 64 THEN 3 "
                              "WHEN dtEndTime - dtBeginTime > 2 THEN 2 "
                              "WHEN dtEndTime - dtBeginTime > 0.125 THEN 1 ELSE 0 END)";

} // namespace

QVector<TProjectRecord> QmPeriodQueries::projects(bool showHidden) const
{
    // The code breaks ties between names that differ only in case or not at all, so the order is
    // the same on each call. A row whose bHide is null fails "bHide = 0" and counts as hidden.
    return readRecords(sqlExec(m_db, showHidden
                                    ? QStringLiteral("select * from dbQmProjects "
                                                     "order by sProjectName collate nocase, iCode")
                                    : QStringLiteral("select * from dbQmProjects where bHide = 0 "
                                                     "order by sProjectName collate nocase, iCode")),
                       readProject);
}

QVector<TTaskRecord> QmPeriodQueries::tasks(qint64 projectCode, bool showHidden) const
{
    // A task without a priority sorts as priority 0, ahead of those with positive codes; within
    // one priority the name decides, then the code.
    return readRecords(sqlExec(m_db, showHidden
                                    ? QStringLiteral("select * from dbQmTasks where iLinkToProjectCode = ? "
                                                     "order by coalesce(iLinkToPriorityCode, 0), "
                                                     "sTaskName collate nocase, iCode")
                                    : QStringLiteral("select * from dbQmTasks where iLinkToProjectCode = ? "
                                                     "and bHide = 0 order by coalesce(iLinkToPriorityCode, 0), "
                                                     "sTaskName collate nocase, iCode"),
                               {projectCode}),
                       readTask);
}

QVector<TPeriodRow> QmPeriodQueries::periods(qint64 projectCode, qint64 taskCode, const TPeriodFilter &filter) const
{
    // The task index holds every column read here, so the rows come from it alone, without a
    // look-up in the table per period ("+" keeps the planner off the project index, which would
    // need one). They come in the index's order and are put in iCode order below.
    QVector<TPeriodRow> rows;
    // With a filter both ends must lie inside it: for 10 to 20, a period from 9.5 to 11 is left
    // out. A running period has a null dtEndTime, fails that comparison and is dropped too;
    // without a filter it is returned.
    QSqlQuery q = filter
        ? sqlExec(m_db, QStringLiteral("select iCode, dtBeginTime, dtEndTime from dbQmPeriods "
                                       "where (((+iLinkToProjectCode = ?) and (iLinkToTaskCode = ?)) and "
                                       "(dtBeginTime >= ?) and (dtEndTime <= ?))"),
                  {projectCode, taskCode, filter->first, filter->second})
        : sqlExec(m_db, QStringLiteral("select iCode, dtBeginTime, dtEndTime from dbQmPeriods "
                                       "where ((+iLinkToProjectCode = ?) and (iLinkToTaskCode = ?))"),
                  {projectCode, taskCode});
    while (q.next()) {
        TPeriodRow r;
        r.iCode = q.value(0).toLongLong();
        r.dtBeginTime = q.value(1).toDouble();
        // A running period keeps the end its row was created with, so a null is not mistaken for
        // time 0.
        if (!q.value(2).isNull())
            r.dtEndTime = q.value(2).toDouble();
        rows.append(r);
    }
    std::sort(rows.begin(), rows.end(), [](const TPeriodRow &a, const TPeriodRow &b) { return a.iCode < b.iCode; });
    return rows;
}

QVector<TProjectRecord> QmPeriodQueries::panelProjects(bool showHidden) const
{
    // One statement serves both cases: binding 1 makes the second condition true for each row,
    // binding 0 leaves only rows with bHide = 0.
    return readRecords(sqlExec(m_db,
                               QStringLiteral("select * from dbQmProjects where (bHide = 0) or (? = 1) order by iCode"),
                               {int(showHidden)}),
                       readProject);
}

QVector<TTaskRecord> QmPeriodQueries::panelTasks(bool showHidden) const
{
    return readRecords(sqlExec(m_db,
                               QStringLiteral("select * from dbQmTasks where (bHide = 0) or (? = 1) order by iCode"),
                               {int(showHidden)}),
                       readTask);
}

QVector<TPanelPeriod> QmPeriodQueries::periodsOf(qint64 projectCode, qint64 taskCode) const
{
    // The two codes are joined by "or", so the result holds the project's periods and also the
    // task's, even where those are linked to another project. A period that matches both comes
    // once. There is no order by, so callers can't rely on an order.
    QSqlQuery q = sqlExec(m_db,
                          QStringLiteral("select iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime "
                                         "from dbQmPeriods where iLinkToProjectCode = ? or iLinkToTaskCode = ?"),
                          {projectCode, taskCode});
    QVector<TPanelPeriod> periods;
    while (q.next()) {
        // A period without a start has no place in time and is skipped; one without an end is kept
        // as running.
        if (q.value(2).isNull())
            continue;
        TPanelPeriod p;
        p.project = q.value(0).toLongLong();
        p.task = q.value(1).toLongLong();
        p.begin = q.value(2).toDouble();
        if (!q.value(3).isNull())
            p.end = q.value(3).toDouble();
        periods << p;
    }
    return periods;
}

qint64 QmPeriodQueries::runningPeriodCode() const
{
    // If several periods are open, the latest start wins, then the highest code. The result is 0
    // when none is open.
    return sqlValue(m_db,
                    QStringLiteral("select iCode from dbQmPeriods where dtEndTime is null "
                                   "order by dtBeginTime desc, iCode desc limit 1"),
                    {}, 0)
        .toLongLong();
}

QString QmPeriodQueries::periodNote(qint64 periodCode) const
{
    return sqlValue(m_db, QStringLiteral("select sDescription from dbQmPeriods where iCode = ?"), {periodCode})
        .toString();
}

std::optional<TOpenPeriod> QmPeriodQueries::openPeriod(qint64 periodCode) const
{
    // Left joins keep the period when its project or task row is missing; the name is then empty.
    // The test on dtEndTime means a finished period gives nothing, just as an unknown code does.
    QSqlQuery q = sqlExec(m_db,
                          QStringLiteral("select c.iLinkToProjectCode, c.iLinkToTaskCode, p.sProjectName, t.sTaskName, c.dtBeginTime "
                                         "from dbQmPeriods c "
                                         "left join dbQmProjects p on p.iCode = c.iLinkToProjectCode "
                                         "left join dbQmTasks t on t.iCode = c.iLinkToTaskCode "
                                         "where c.iCode = ? and c.dtEndTime is null"),
                          {periodCode});
    if (!q.next())
        return std::nullopt;
    return TOpenPeriod{q.value(0).toLongLong(), q.value(1).toLongLong(), q.value(2).toString(),
                       q.value(3).toString(), q.value(4).toDouble()};
}

QHash<qint64, double> QmPeriodQueries::projectWorkTimes() const
{
    // These are the stored totals, not sums over the periods, so they are as current as the last
    // recomputation written to the file.
    QHash<qint64, double> times;
    QSqlQuery q = sqlExec(m_db, QStringLiteral("select iCode, dtWorkTime from dbQmProjects"));
    while (q.next())
        times.insert(q.value(0).toLongLong(), q.value(1).toDouble());
    return times;
}

QHash<qint64, double> QmPeriodQueries::taskWorkTimes(qint64 projectCode) const
{
    QHash<qint64, double> times;
    QSqlQuery q = sqlExec(m_db, QStringLiteral("select iCode, dtWorkTime from dbQmTasks where iLinkToProjectCode = ?"),
                          {projectCode});
    while (q.next())
        times.insert(q.value(0).toLongLong(), q.value(1).toDouble());
    return times;
}

// The marks must match the order in which periodsAround() binds: finish, window start and window
// end for each of the three limited classes, then finish and latest start for the last, 11 values
// in all.
QString QmPeriodQueries::periodsAroundSql()
{
    // One count per length class; each binds the time for the finish and its window of starts.
    QStringList counts;
    const int classes = int(std::size(kSpanClassLengths));
    // Runs one past the array on purpose: three lengths make four classes, and the last has no
    // lower bound on its start.
    for (int c = 0; c <= classes; ++c)
        counts << QStringLiteral("(SELECT count(*) FROM dbQmPeriods WHERE %1 = %2 AND dtEndTime >= ? AND %3)")
                      .arg(QLatin1String(kSpanClass))
                      .arg(c)
                      .arg(c < classes ? QStringLiteral("dtBeginTime BETWEEN ? AND ?") : QStringLiteral("dtBeginTime <= ?"));
    return QStringLiteral("SELECT ") + counts.join(QStringLiteral(" + "));
}

// For time 100 the starts searched are 99.75 to 100, 96 to 100, -28 to 100, and anything up to
// 100. A period from 98.5 to 100.5 is 2 days long, so class 1 finds it. Both ends count as inside.
// Running periods are not counted, since their null finish fails the comparison.
qint64 QmPeriodQueries::periodsAround(double time) const
{
    QVariantList params;
    for (double length : kSpanClassLengths)
        params << time << time - 2 * length << time;
    params << time << time;
    QSqlQuery q = sqlExec(m_db, periodsAroundSql(), params);
    return q.next() ? q.value(0).toLongLong() : 0;
}

// The class comes first and the start second, so a search can fix the class and then read one
// range of starts. An existing index of this name is kept as it is, so a changed class expression
// needs the old index dropped first.
QString QmPeriodQueries::spanIndexStatement()
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS ixPeriodsSpan ON dbQmPeriods (%1, dtBeginTime)")
        .arg(QLatin1String(kSpanClass));
}

// Gives a condition for joins, where periods is the table's name or alias in the query. It
// excludes no row, since the expression yields only 0 to 3; it names the index's first column so
// that a range on dtBeginTime beside it can use the index.
QString QmPeriodQueries::spanIndexCondition(const QString &periods)
{
    QStringList classes;
    for (int c = 0; c <= int(std::size(kSpanClassLengths)); ++c)
        classes << QString::number(c);
    // The index matches only its own expression, so the columns keep their order and spelling.
    QString span = QLatin1String(kSpanClass);
    // Replaces all three differences; with the alias c each becomes "c.dtEndTime - c.dtBeginTime".
    span.replace(QStringLiteral("dtEndTime - dtBeginTime"),
                 QStringLiteral("%1.dtEndTime - %1.dtBeginTime").arg(periods));
    return span + QStringLiteral(" IN (") + classes.join(QStringLiteral(", ")) + QLatin1Char(')');
}

// Finds finished and running periods alike, unlike openPeriod(). Both pointers must be valid, as
// they are written without a test, but only when the row exists; otherwise the caller's values
// stay untouched.
std::optional<TPeriodRow> QmPeriodQueries::period(qint64 periodCode, qint64 *taskCode, qint64 *projectCode) const
{
    QSqlQuery q = sqlExec(m_db, QStringLiteral("select iCode, dtBeginTime, dtEndTime, iLinkToTaskCode, "
                                               "iLinkToProjectCode from dbQmPeriods where iCode = ?"),
                          {periodCode});
    if (!q.next())
        return std::nullopt;
    TPeriodRow r;
    r.iCode = q.value(0).toLongLong();
    r.dtBeginTime = q.value(1).toDouble();
    if (!q.value(2).isNull())
        r.dtEndTime = q.value(2).toDouble();
    *taskCode = q.value(3).toLongLong();
    *projectCode = q.value(4).toLongLong();
    return r;
}
