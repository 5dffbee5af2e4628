#include "app/data/QmPeriodStore.h"

#include "app/data/qmbCore.h"
#include "platform/sql/OleDate.h"
#include "platform/sql/ProgramClock.h"
#include "platform/sql/SqlExec.h"

#include <QSet>
#include <algorithm>

namespace {

// The work time of finished periods; reversed ones count with their length.
constexpr char kSumTime[] = "sum(abs(dtEndTime - dtBeginTime))";

TListRow readListRow(const QSqlQuery &q, const char *nameField, const char *trackField,
                     const char *rememberedField)
{
    TListRow r;
    r.iCode = q.value(QStringLiteral("iCode")).toLongLong();
    r.sName = q.value(QString::fromLatin1(nameField)).toString();
    r.sDescription = q.value(QStringLiteral("sDescription")).toString();
    r.dtWorkTime = q.value(QStringLiteral("dtWorkTime")).toDouble();
    r.iProgress = q.value(QStringLiteral("iProgress")).toInt();
    r.bHide = q.value(QStringLiteral("bHide")).toInt() != 0;
    r.bPayable = q.value(QStringLiteral("bPayable")).toInt() != 0;
    r.bPaidup = q.value(QStringLiteral("bPaidup")).toInt() != 0;
    r.bTrack = q.value(QString::fromLatin1(trackField)).toInt() != 0;
    r.iRemembered = q.value(QString::fromLatin1(rememberedField)).toLongLong();
    return r;
}

// Adds the totals of finished periods (reversed ones by their length) to one table, writing only
// rows whose total changed, so an unchanged file is not written at all.
void updateTotals(const QSqlDatabase &db, int iTable)
{
    const bool projects = iTable == 1;
    const QString table = projects ? QStringLiteral("dbQmProjects") : QStringLiteral("dbQmTasks");
    const QString column = projects ? QStringLiteral("p") : QStringLiteral("t");
    sqlExec(db, QStringLiteral("UPDATE %1 SET dtWorkTime = g.s FROM "
                               "(SELECT %2 AS k, sum(s) AS s FROM temp.qm_worktime GROUP BY %2) AS g "
                               "WHERE g.k = %1.iCode AND %1.dtWorkTime IS NOT g.s")
                    .arg(table, column));
    sqlExec(db, QStringLiteral("UPDATE %1 SET dtWorkTime = 0 WHERE dtWorkTime IS NOT 0 AND iCode NOT IN "
                               "(SELECT %2 FROM temp.qm_worktime WHERE %2 IS NOT NULL)")
                    .arg(table, column));
}

// One pass over the periods (over the covering task index of our files): the finished time of
// every (task, project) pair.
void collectTotals(const QSqlDatabase &db)
{
    sqlExec(db, QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS qm_worktime (p INTEGER, t INTEGER, s REAL)"));
    sqlExec(db, QStringLiteral("DELETE FROM temp.qm_worktime"));
    sqlExec(db, QStringLiteral("INSERT INTO temp.qm_worktime (p, t, s) "
                               "SELECT iLinkToProjectCode, iLinkToTaskCode, %1 "
                               "FROM dbQmPeriods WHERE dtEndTime IS NOT NULL "
                               "GROUP BY iLinkToTaskCode, iLinkToProjectCode").arg(QLatin1String(kSumTime)));
}

// The total of one task or project from its own finished periods, for the edits that touch only a
// few of them.
void updateTotalsOf(const QSqlDatabase &db, const QSet<qint64> &tasks, const QSet<qint64> &projects)
{
    for (qint64 task : tasks)
        sqlExec(db, QStringLiteral("UPDATE dbQmTasks SET dtWorkTime = coalesce((SELECT %1 FROM dbQmPeriods "
                                   "WHERE iLinkToTaskCode = ? AND dtEndTime IS NOT NULL), 0) "
                                   "WHERE iCode = ?").arg(QLatin1String(kSumTime)),
                {task, task});
    for (qint64 project : projects)
        sqlExec(db, QStringLiteral("UPDATE dbQmProjects SET dtWorkTime = coalesce((SELECT %1 FROM dbQmPeriods "
                                   "WHERE iLinkToProjectCode = ? AND dtEndTime IS NOT NULL), 0) "
                                   "WHERE iCode = ?").arg(QLatin1String(kSumTime)),
                {project, project});
}

// The task and project a period links to (none when it does not exist).
void addLinksOf(const QSqlDatabase &db, qint64 periodCode, QSet<qint64> &tasks, QSet<qint64> &projects)
{
    QSqlQuery q = sqlExec(db, QStringLiteral("SELECT iLinkToTaskCode, iLinkToProjectCode FROM dbQmPeriods WHERE iCode = ?"),
                          {periodCode});
    if (!q.next())
        return;
    if (!q.value(0).isNull())
        tasks << q.value(0).toLongLong();
    if (!q.value(1).isNull())
        projects << q.value(1).toLongLong();
}

// The distinct values of one column of the rows a query selects.
QSet<qint64> codesOf(const QSqlDatabase &db, const QString &sql, qint64 code)
{
    QSet<qint64> codes;
    QSqlQuery q = sqlExec(db, sql, {code});
    while (q.next())
        if (!q.value(0).isNull())
            codes << q.value(0).toLongLong();
    return codes;
}

// Start and Stop end the open periods and then need the totals of just their tasks and projects;
// the others cannot have changed. endSql is an UPDATE of the open periods; RETURNING names them
// (the UPDATE finds them through the open-period index).
void endOpenPeriods(const QSqlDatabase &db, const QString &endSql, std::initializer_list<QVariant> params)
{
    QSet<qint64> tasks, projects;
    {
        QSqlQuery ended = sqlExec(db, endSql + QStringLiteral(" RETURNING iLinkToTaskCode, iLinkToProjectCode"), params);
        while (ended.next()) {
            if (!ended.value(0).isNull())
                tasks << ended.value(0).toLongLong();
            if (!ended.value(1).isNull())
                projects << ended.value(1).toLongLong();
        }
    }
    updateTotalsOf(db, tasks, projects);
}

// A note the user left empty is stored as one blank.
QString noteToStore(const QString &text)
{
    return text.trimmed().isEmpty() ? QStringLiteral(" ") : text;
}

QVector<TPanelRow> readPanelRows(QSqlQuery q, bool withProject)
{
    QVector<TPanelRow> rows;
    while (q.next()) {
        const int n = withProject ? 1 : 0;
        rows.append({q.value(0).toLongLong(), withProject ? q.value(1).toLongLong() : 0,
                     q.value(1 + n).toString(), q.value(2 + n).toString()});
    }
    return rows;
}

} // namespace

QVector<TListRow> QmPeriodStore::projects(bool showHidden) const
{
    QVector<TListRow> rows;
    QSqlQuery q = sqlExec(m_db, showHidden
                                    ? QStringLiteral("select * from dbQmProjects "
                                                     "order by sProjectName collate nocase, iCode")
                                    : QStringLiteral("select * from dbQmProjects where bHide = 0 "
                                                     "order by sProjectName collate nocase, iCode"));
    while (q.next())
        rows.append(readListRow(q, "sProjectName", "bTrack", "iCodeA"));
    return rows;
}

QVector<TListRow> QmPeriodStore::tasks(qint64 projectCode, bool showHidden) const
{
    QVector<TListRow> rows;
    QSqlQuery q = sqlExec(m_db, showHidden
                                    ? QStringLiteral("select * from dbQmTasks where iLinkToProjectCode = ? "
                                                     "order by coalesce(iLinkToPriorityCode, 0), "
                                                     "sTaskName collate nocase, iCode")
                                    : QStringLiteral("select * from dbQmTasks where iLinkToProjectCode = ? "
                                                     "and bHide = 0 order by coalesce(iLinkToPriorityCode, 0), "
                                                     "sTaskName collate nocase, iCode"),
                          {projectCode});
    while (q.next())
        rows.append(readListRow(q, "sTaskName", "bTrackOnly", "iLastSelectedPeriod"));
    return rows;
}

QVector<TPeriodRow> QmPeriodStore::periods(qint64 projectCode, qint64 taskCode, const TPeriodFilter &filter) const
{
    // The task index holds every column read here, so the rows come from it alone, without a
    // look-up in the table per period ("+" keeps the planner off the project index, which would
    // need one). They come in the index's order and are put in iCode order below.
    QVector<TPeriodRow> rows;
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
        if (!q.value(2).isNull())
            r.dtEndTime = q.value(2).toDouble();
        rows.append(r);
    }
    std::sort(rows.begin(), rows.end(), [](const TPeriodRow &a, const TPeriodRow &b) { return a.iCode < b.iCode; });
    return rows;
}

QVector<TPanelRow> QmPeriodStore::panelProjects(bool showHidden) const
{
    return readPanelRows(sqlExec(m_db,
                                 QStringLiteral("select iCode, sProjectName, sDescription from dbQmProjects "
                                                "where (bHide = 0) or (? = 1) order by iCode"),
                                 {int(showHidden)}),
                         false);
}

QVector<TPanelRow> QmPeriodStore::panelTasks(bool showHidden) const
{
    return readPanelRows(sqlExec(m_db,
                                 QStringLiteral("select iCode, iLinkToProjectCode, sTaskName, sDescription "
                                                "from dbQmTasks where (bHide = 0) or (? = 1) order by iCode"),
                                 {int(showHidden)}),
                         true);
}

QVector<TPanelPeriod> QmPeriodStore::periodsOf(qint64 projectCode, qint64 taskCode) const
{
    QSqlQuery q = sqlExec(m_db,
                          QStringLiteral("select iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime "
                                         "from dbQmPeriods where iLinkToProjectCode = ? or iLinkToTaskCode = ?"),
                          {projectCode, taskCode});
    QVector<TPanelPeriod> periods;
    while (q.next()) {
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

qint64 QmPeriodStore::runningPeriodCode() const
{
    return sqlValue(m_db,
                    QStringLiteral("select iCode from dbQmPeriods where dtEndTime is null "
                                   "order by dtBeginTime desc, iCode desc limit 1"),
                    {}, 0)
        .toLongLong();
}

QString QmPeriodStore::periodNote(qint64 periodCode) const
{
    return sqlValue(m_db, QStringLiteral("select sDescription from dbQmPeriods where iCode = ?"), {periodCode})
        .toString();
}

void QmPeriodStore::endPeriod(qint64 periodCode, double end, const QString &note)
{
    SqlSavepoint savepoint(m_db, QStringLiteral("qm_end"));
    sqlExec(m_db, QStringLiteral("update dbQmPeriods set dtEndTime = ?, sDescription = ? where iCode = ?"),
            {end, noteToStore(note), periodCode});
    updatePeriodTotals(periodCode);
    savepoint.release();
}

void QmPeriodStore::storeRunningNote(qint64 periodCode, const QString &note)
{
    sqlExec(m_db,
            QStringLiteral("update dbQmPeriods set sDescription = ?, bTrack = coalesce(bTrack, 1), "
                           "bPayable = coalesce(bPayable, 1), bPaidup = coalesce(bPaidup, 0) where iCode = ?"),
            {noteToStore(note), periodCode});
}

qint64 QmPeriodStore::start(qint64 projectCode, qint64 taskCode, Currency defBilling)
{
    SqlSavepoint savepoint(m_db, QStringLiteral("qm_start"));
    endOpenPeriods(m_db, QStringLiteral("UPDATE dbQmPeriods SET dtEndTime = Now() WHERE dtEndTime IS NULL"), {});
    QVariant payable = 0, paidUp = 0;
    {
        QSqlQuery task = sqlExec(m_db, QStringLiteral("SELECT bPayable, bPaidup FROM dbQmTasks WHERE iCode = ?"),
                                 {taskCode});
        if (task.next()) {
            payable = task.value(0).toInt();
            paidUp = task.value(1).toInt();
        }
    }
    const qint64 code = NextRecordNumber(m_db, QStringLiteral("Period"), QStringLiteral("Period Table"));
    sqlExec(m_db, QStringLiteral("INSERT INTO dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, "
                                 "dtEndTime, bTrack, bPayable, bPaidup, fBilling, sDescription) "
                                 "VALUES (?, ?, ?, ?, NULL, 0, ?, ?, ?, ' ')"),
            {code, projectCode, taskCode, toOleDate(ProgramClock::now()), payable, paidUp,
             defBilling.toDouble()});
    savepoint.release();
    return code;
}

void QmPeriodStore::stop(double end)
{
    SqlSavepoint savepoint(m_db, QStringLiteral("qm_stop"));
    endOpenPeriods(m_db, QStringLiteral("UPDATE dbQmPeriods SET dtEndTime = ? WHERE dtEndTime IS NULL"), {end});
    savepoint.release();
}

void QmPeriodStore::reCalcWorkTime()
{
    SqlSavepoint savepoint(m_db, QStringLiteral("qm_worktime"));
    collectTotals(m_db);
    updateTotals(m_db, 2);
    updateTotals(m_db, 1);
    savepoint.release();
}

void QmPeriodStore::updateTableTime(int iTable)
{
    SqlSavepoint savepoint(m_db, QStringLiteral("qm_worktime"));
    collectTotals(m_db);
    updateTotals(m_db, iTable == 1 ? 1 : 2);
    savepoint.release();
}

void QmPeriodStore::purgeShortPeriods(int minutes)
{
    SqlSavepoint savepoint(m_db, QStringLiteral("qm_purge"));
    // Lengths are compared in whole milliseconds, so a period of exactly the minimum is purged
    // whatever the floating-point rest. Running periods (no end) and reversed ones are kept.
    sqlExec(m_db, QStringLiteral("DELETE FROM dbQmPeriods WHERE dtEndTime IS NOT NULL "
                                 "AND round((dtEndTime - dtBeginTime) * 86400000.0) BETWEEN 0 AND ?"),
            {qint64(minutes) * 60000});
    savepoint.release();
}

void QmPeriodStore::updatePeriodTotals(qint64 periodCode)
{
    QSet<qint64> tasks, projects;
    addLinksOf(m_db, periodCode, tasks, projects);
    updateTotalsOf(m_db, tasks, projects);
}

bool QmPeriodStore::movePeriod(qint64 periodCode, qint64 taskCode)
{
    SqlSavepoint savepoint(m_db, QStringLiteral("qm_move"));
    const QVariant project = sqlValue(m_db, QStringLiteral("select iLinkToProjectCode from dbQmTasks where iCode = ?"),
                                      {taskCode});
    const bool periodFound = sqlValue(m_db, QStringLiteral("select count(*) from dbQmPeriods where iCode = ?"),
                                      {periodCode}, 0).toLongLong() > 0;
    if (!project.isValid() || !periodFound)
        return false;
    QSet<qint64> tasks, projects;
    addLinksOf(m_db, periodCode, tasks, projects);
    sqlExec(m_db, QStringLiteral("update dbQmPeriods set iLinkToProjectCode = ?, iLinkToTaskCode = ? where iCode = ?"),
            {project, taskCode, periodCode});
    addLinksOf(m_db, periodCode, tasks, projects);
    updateTotalsOf(m_db, tasks, projects);
    savepoint.release();
    return true;
}

void QmPeriodStore::deleteProject(qint64 projectCode)
{
    SqlSavepoint savepoint(m_db, QStringLiteral("cascade"));
    // Periods of this project may sit under tasks of others, whose totals then shrink.
    const QSet<qint64> tasks = codesOf(
        m_db, QStringLiteral("select distinct iLinkToTaskCode from dbQmPeriods where iLinkToProjectCode = ?"), projectCode);
    sqlExec(m_db, QStringLiteral("delete from dbQmPeriods where iLinkToProjectCode = ?"), {projectCode});
    sqlExec(m_db, QStringLiteral("delete from dbQmTasks where iLinkToProjectCode = ?"), {projectCode});
    sqlExec(m_db, QStringLiteral("delete from dbQmProjects where iCode = ?"), {projectCode});
    updateTotalsOf(m_db, tasks, {});
    savepoint.release();
}

void QmPeriodStore::deleteTask(qint64 taskCode)
{
    SqlSavepoint savepoint(m_db, QStringLiteral("cascade"));
    const QSet<qint64> projects = codesOf(
        m_db, QStringLiteral("select distinct iLinkToProjectCode from dbQmPeriods where iLinkToTaskCode = ?"), taskCode);
    sqlExec(m_db, QStringLiteral("delete from dbQmPeriods where iLinkToTaskCode = ?"), {taskCode});
    sqlExec(m_db, QStringLiteral("delete from dbQmTasks where iCode = ?"), {taskCode});
    updateTotalsOf(m_db, {}, projects);
    savepoint.release();
}

void QmPeriodStore::deletePeriod(qint64 periodCode)
{
    SqlSavepoint savepoint(m_db, QStringLiteral("cascade"));
    QSet<qint64> tasks, projects;
    addLinksOf(m_db, periodCode, tasks, projects);
    sqlExec(m_db, QStringLiteral("delete from dbQmPeriods where iCode = ?"), {periodCode});
    updateTotalsOf(m_db, tasks, projects);
    savepoint.release();
}

QHash<qint64, double> QmPeriodStore::projectWorkTimes() const
{
    QHash<qint64, double> times;
    QSqlQuery q = sqlExec(m_db, QStringLiteral("select iCode, dtWorkTime from dbQmProjects"));
    while (q.next())
        times.insert(q.value(0).toLongLong(), q.value(1).toDouble());
    return times;
}

QHash<qint64, double> QmPeriodStore::taskWorkTimes(qint64 projectCode) const
{
    QHash<qint64, double> times;
    QSqlQuery q = sqlExec(m_db, QStringLiteral("select iCode, dtWorkTime from dbQmTasks where iLinkToProjectCode = ?"),
                          {projectCode});
    while (q.next())
        times.insert(q.value(0).toLongLong(), q.value(1).toDouble());
    return times;
}

std::optional<TPeriodRow> QmPeriodStore::period(qint64 periodCode, qint64 *taskCode, qint64 *projectCode) const
{
    QSqlQuery q = sqlExec(m_db, QStringLiteral("select iCode, dtBeginTime, dtEndTime, iCategory, iLinkToTaskCode, "
                                               "iLinkToProjectCode from dbQmPeriods where iCode = ?"),
                          {periodCode});
    if (!q.next())
        return std::nullopt;
    TPeriodRow r;
    r.iCode = q.value(0).toLongLong();
    r.dtBeginTime = q.value(1).toDouble();
    if (!q.value(2).isNull())
        r.dtEndTime = q.value(2).toDouble();
    r.iCategory = q.value(3).toInt();
    *taskCode = q.value(4).toLongLong();
    *projectCode = q.value(5).toLongLong();
    return r;
}

void QmPeriodStore::setProjectHidden(qint64 projectCode, bool hidden)
{
    sqlExec(m_db, QStringLiteral("update dbQmProjects set bHide = ? where iCode = ?"), {hidden ? 1 : 0, projectCode});
}

void QmPeriodStore::setTaskHidden(qint64 taskCode, bool hidden)
{
    sqlExec(m_db, QStringLiteral("update dbQmTasks set bHide = ? where iCode = ?"), {hidden ? 1 : 0, taskCode});
}

void QmPeriodStore::setProjectProgress(qint64 projectCode, int progress)
{
    sqlExec(m_db, QStringLiteral("update dbQmProjects set iProgress = ? where iCode = ?"), {progress, projectCode});
}

void QmPeriodStore::setTaskProgress(qint64 taskCode, int progress)
{
    sqlExec(m_db, QStringLiteral("update dbQmTasks set iProgress = ? where iCode = ?"), {progress, taskCode});
}

void QmPeriodStore::rememberTask(qint64 projectCode, qint64 taskCode)
{
    sqlExec(m_db, QStringLiteral("update dbQmProjects set iCodeA = ? where iCode = ?"), {taskCode, projectCode});
}

void QmPeriodStore::rememberPeriod(qint64 taskCode, qint64 periodCode)
{
    sqlExec(m_db, QStringLiteral("update dbQmTasks set iLastSelectedPeriod = ? where iCode = ?"),
            {periodCode, taskCode});
}
