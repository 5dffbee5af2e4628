#include "app/data/QmPeriodStore.h"

#include "app/data/RecordNumbers.h"
#include "platform/sql/OleDate.h"
#include "platform/sql/ProgramClock.h"
#include "platform/sql/SqlExec.h"

#include <QMap>
#include <QSet>
#include <algorithm>

namespace {

// The finished time of each (task, project) pair: its periods summed in the order of the task
// index (reversed ones count with their length). Every total is built from these group sums,
// added in ascending order of the other code, whether one task or project is updated or all of
// them, so an edit leaves exactly the double the full recompute would.
// A period counts with the length its shown times give (PeriodDurationMs): each time at its whole
// second, so milliseconds an older version stored do not reach the totals.
#define QM_PERIOD_DAYS(p) "abs(CAST(round(" p "dtEndTime * 86400000.0) AS INTEGER) / 1000 - " \
                          "CAST(round(" p "dtBeginTime * 86400000.0) AS INTEGER) / 1000) / 86400.0"
constexpr char kGroupSum[] = "SELECT iLinkToTaskCode, iLinkToProjectCode, sum(" QM_PERIOD_DAYS("") ") "
                             "FROM dbQmPeriods WHERE dtEndTime IS NOT NULL";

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

using Totals = QHash<qint64, double>;

// What one write changed; announced once its transaction committed.
struct TChange
{
    QMap<qint64, QList<qint64>> periods;   // period codes by task
    QSet<qint64> tasks, projects;          // whose totals were recomputed

    void addPeriod(const QVariant &task, qint64 period) { periods[task.toLongLong()] << period; }
};

QList<qint64> sortedCodes(const QSet<qint64> &codes)
{
    QList<qint64> list(codes.cbegin(), codes.cend());
    std::sort(list.begin(), list.end());
    return list;
}

void announce(QmDataChanges *changes, const TChange &change)
{
    if (!changes)
        return;
    for (auto it = change.periods.cbegin(); it != change.periods.cend(); ++it)
        emit changes->periodsChanged(it.key(), it.value());
    if (!change.tasks.isEmpty() || !change.projects.isEmpty())
        emit changes->totalsChanged(sortedCodes(change.projects), sortedCodes(change.tasks));
}

// Adds the group sums a query returns (task, project, sum; in ascending order) to the totals.
// A group whose periods all lack a start has no sum and adds nothing.
void addGroupSums(QSqlQuery &q, Totals *tasks, Totals *projects)
{
    while (q.next()) {
        const QVariant sum = q.value(2);
        if (sum.isNull())
            continue;
        if (tasks && !q.value(0).isNull())
            (*tasks)[q.value(0).toLongLong()] += sum.toDouble();
        if (projects && !q.value(1).isNull())
            (*projects)[q.value(1).toLongLong()] += sum.toDouble();
    }
}

// Writes the totals of the given rows of one table; a row without finished periods gets 0.
void writeTotals(const QSqlDatabase &db, const QString &table, const QSet<qint64> &codes, const Totals &totals)
{
    if (codes.isEmpty())
        return;
    QSqlQuery update = sqlPrepare(db, QStringLiteral("UPDATE %1 SET dtWorkTime = ? WHERE iCode = ?").arg(table));
    for (qint64 code : codes) {
        const auto total = totals.constFind(code);
        update.bindValue(0, total == totals.cend() ? QVariant(0) : QVariant(*total));
        update.bindValue(1, code);
        sqlRun(update);
    }
}

// Writes the full recompute's totals of one table; only rows whose total changed are written, so an
// unchanged file is not written at all. Returns those rows.
QSet<qint64> storeChangedTotals(const QSqlDatabase &db, const QString &table, const Totals &totals)
{
    QSet<qint64> changed;
    QSqlQuery q = sqlExec(db, QStringLiteral("SELECT iCode, dtWorkTime FROM %1").arg(table));
    while (q.next()) {
        const qint64 code = q.value(0).toLongLong();
        const QVariant stored = q.value(1);
        if (stored.isNull() || stored.toDouble() != totals.value(code, 0.0))
            changed << code;
    }
    writeTotals(db, table, changed, totals);
    return changed;
}

// The full recompute: every group of the file in one pass over the task index. Collects the rows
// whose total changed.
void updateTotals(const QSqlDatabase &db, bool tasks, bool projects, TChange &change)
{
    Totals taskTotals, projectTotals;
    {
        QSqlQuery q = sqlExec(db, QLatin1String(kGroupSum) +
                                      QStringLiteral(" GROUP BY iLinkToTaskCode, iLinkToProjectCode "
                                                     "ORDER BY iLinkToTaskCode, iLinkToProjectCode"));
        addGroupSums(q, tasks ? &taskTotals : nullptr, projects ? &projectTotals : nullptr);
    }
    if (tasks)
        change.tasks = storeChangedTotals(db, QStringLiteral("dbQmTasks"), taskTotals);
    if (projects)
        change.projects = storeChangedTotals(db, QStringLiteral("dbQmProjects"), projectTotals);
}

// Runs a query of group sums once for each code, bound to every placeholder, and adds its sums.
void addGroupSumsOf(const QSqlDatabase &db, const QString &sql, int placeholders, const QSet<qint64> &codes,
                    Totals *tasks, Totals *projects)
{
    if (codes.isEmpty())
        return;
    QSqlQuery q = sqlPrepare(db, sql);
    for (qint64 code : codes) {
        for (int i = 0; i < placeholders; ++i)
            q.bindValue(i, code);
        sqlRun(q);
        addGroupSums(q, tasks, projects);
    }
}

// The totals of a few tasks and projects after an edit that touched only them.
void updateTotalsOf(const QSqlDatabase &db, const QSet<qint64> &tasks, const QSet<qint64> &projects)
{
    Totals taskTotals, projectTotals;
    // A task's groups, through the task index.
    addGroupSumsOf(db,
                   QLatin1String(kGroupSum) + QStringLiteral(" AND iLinkToTaskCode = ? GROUP BY iLinkToProjectCode "
                                                             "ORDER BY iLinkToProjectCode"),
                   1, tasks, &taskTotals, nullptr);
    // A project's groups one task at a time, so each is summed over the task index as in the full
    // pass (the project index would give its periods in another order).
    addGroupSumsOf(db,
                   QStringLiteral("SELECT g.t, ?, (SELECT sum(" QM_PERIOD_DAYS("p.") ") FROM dbQmPeriods p "
                                  "WHERE p.iLinkToTaskCode IS g.t AND p.iLinkToProjectCode = ? "
                                  "AND p.dtEndTime IS NOT NULL) FROM (SELECT DISTINCT iLinkToTaskCode AS t "
                                  "FROM dbQmPeriods WHERE iLinkToProjectCode = ?) g ORDER BY g.t"),
                   3, projects, nullptr, &projectTotals);
    writeTotals(db, QStringLiteral("dbQmTasks"), tasks, taskTotals);
    writeTotals(db, QStringLiteral("dbQmProjects"), projects, projectTotals);
}

// The task and project a period links to (none when it does not exist); the period counts as a
// change of that task.
void addLinksOf(const QSqlDatabase &db, qint64 periodCode, TChange &change)
{
    QSqlQuery q = sqlExec(db, QStringLiteral("SELECT iLinkToTaskCode, iLinkToProjectCode FROM dbQmPeriods WHERE iCode = ?"),
                          {periodCode});
    if (!q.next())
        return;
    change.addPeriod(q.value(0), periodCode);
    if (!q.value(0).isNull())
        change.tasks << q.value(0).toLongLong();
    if (!q.value(1).isNull())
        change.projects << q.value(1).toLongLong();
}

// After a period was added or changed: the totals of its task and project.
TChange periodTotals(const QSqlDatabase &db, qint64 periodCode)
{
    TChange change;
    addLinksOf(db, periodCode, change);
    updateTotalsOf(db, change.tasks, change.projects);
    return change;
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
void endOpenPeriods(const QSqlDatabase &db, const QString &endSql, std::initializer_list<QVariant> params,
                    TChange &change)
{
    {
        QSqlQuery ended = sqlExec(
            db, endSql + QStringLiteral(" RETURNING iCode, iLinkToTaskCode, iLinkToProjectCode"), params);
        while (ended.next()) {
            change.addPeriod(ended.value(1), ended.value(0).toLongLong());
            if (!ended.value(1).isNull())
                change.tasks << ended.value(1).toLongLong();
            if (!ended.value(2).isNull())
                change.projects << ended.value(2).toLongLong();
        }
    }
    updateTotalsOf(db, change.tasks, change.projects);
}

// A period without an end is stored with NULL.
QVariant endValue(const TPeriodValues &values)
{
    return values.end ? QVariant(*values.end) : QVariant(QMetaType(QMetaType::Double));
}

// An empty description is stored as one blank.
QString descriptionToStore(const TPeriodValues &values)
{
    return values.description.isEmpty() ? QStringLiteral(" ") : values.description;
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

// Periods by length: the longest length of each class (in days) but the last, which takes the rest.
// A period of a class that contains a time begins at most its class's length before it, so each
// class is searched within a window of start times (twice the length, wide of any rounding of the
// subtraction). Running periods sit in the first class, where they stay when stopped.
constexpr double kSpanClassLengths[] = {0.125, 2, 64};
constexpr char kSpanClass[] = "(CASE WHEN dtEndTime - dtBeginTime > 64 THEN 3 "
                              "WHEN dtEndTime - dtBeginTime > 2 THEN 2 "
                              "WHEN dtEndTime - dtBeginTime > 0.125 THEN 1 ELSE 0 END)";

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
    const TChange change = periodTotals(m_db, periodCode);
    savepoint.release();
    announce(m_changes, change);
}

void QmPeriodStore::storeRunningNote(qint64 periodCode, const QString &note)
{
    QSqlQuery q = sqlExec(m_db,
                          QStringLiteral("update dbQmPeriods set sDescription = ?, bTrack = coalesce(bTrack, 1), "
                                         "bPayable = coalesce(bPayable, 1), bPaidup = coalesce(bPaidup, 0) "
                                         "where iCode = ? returning iLinkToTaskCode"),
                          {noteToStore(note), periodCode});
    TChange change;
    if (q.next())
        change.addPeriod(q.value(0), periodCode);
    q.finish();
    announce(m_changes, change);
}

qint64 QmPeriodStore::start(qint64 projectCode, qint64 taskCode, Currency defBilling)
{
    SqlSavepoint savepoint(m_db, QStringLiteral("qm_start"));
    TChange change;
    endOpenPeriods(m_db, QStringLiteral("UPDATE dbQmPeriods SET dtEndTime = Now() WHERE dtEndTime IS NULL"), {},
                   change);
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
            {code, projectCode, taskCode, ProgramClock::storedNow(), payable, paidUp,
             defBilling.toDouble()});
    savepoint.release();
    change.addPeriod(taskCode, code);
    announce(m_changes, change);
    return code;
}

void QmPeriodStore::stop(double end)
{
    SqlSavepoint savepoint(m_db, QStringLiteral("qm_stop"));
    TChange change;
    endOpenPeriods(m_db, QStringLiteral("UPDATE dbQmPeriods SET dtEndTime = ? WHERE dtEndTime IS NULL"), {end},
                   change);
    savepoint.release();
    announce(m_changes, change);
}

void QmPeriodStore::reCalcWorkTime()
{
    updateTableTimes(true, true);
}

void QmPeriodStore::updateTableTime(int iTable)
{
    updateTableTimes(iTable != 1, iTable == 1);
}

void QmPeriodStore::updateTableTimes(bool tasks, bool projects)
{
    SqlSavepoint savepoint(m_db, QStringLiteral("qm_worktime"));
    TChange change;
    updateTotals(m_db, tasks, projects, change);
    savepoint.release();
    announce(m_changes, change);
}

void QmPeriodStore::purgeShortPeriods(int minutes)
{
    SqlSavepoint savepoint(m_db, QStringLiteral("qm_purge"));
    // Lengths are compared in whole milliseconds, so a period of exactly the minimum is purged
    // whatever the floating-point rest. Running periods (no end) and reversed ones are kept.
    TChange change;
    {
        QSqlQuery purged = sqlExec(m_db, QStringLiteral("DELETE FROM dbQmPeriods WHERE dtEndTime IS NOT NULL "
                                                        "AND round((dtEndTime - dtBeginTime) * 86400000.0) "
                                                        "BETWEEN 0 AND ? RETURNING iCode, iLinkToTaskCode"),
                                   {qint64(minutes) * 60000});
        while (purged.next())
            change.addPeriod(purged.value(1), purged.value(0).toLongLong());
    }
    savepoint.release();
    announce(m_changes, change);
}

qint64 QmPeriodStore::addPeriod(qint64 projectCode, qint64 taskCode, const TPeriodValues &values)
{
    SqlSavepoint savepoint(m_db, QStringLiteral("qm_addperiod"));
    auto insert = [&](qint64 code) {
        sqlExec(m_db,
                QStringLiteral("insert into dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, "
                               "dtBeginTime, dtEndTime, bTrack, bPayable, bPaidup, fBilling, "
                               "sDescription) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {code, projectCode, taskCode, values.begin, endValue(values), int(values.track),
                 int(values.payable), int(values.paidUp), values.rate.toDouble(), descriptionToStore(values)});
        return code;
    };
    qint64 code = 0;
    try {
        code = insert(NextRecordNumber(m_db, QStringLiteral("Period"), QStringLiteral("Period Table")));
    } catch (const SqlError &) {
        // Once more with a fresh number, in case the first was taken meanwhile.
        code = insert(NextRecordNumber(m_db, QStringLiteral("Period"), QStringLiteral("Period Table")));
    }
    const TChange change = periodTotals(m_db, code);
    savepoint.release();
    announce(m_changes, change);
    return code;
}

void QmPeriodStore::updatePeriod(qint64 periodCode, const TPeriodValues &values)
{
    SqlSavepoint savepoint(m_db, QStringLiteral("qm_editperiod"));
    sqlExec(m_db,
            QStringLiteral("update dbQmPeriods set dtBeginTime = ?, dtEndTime = ?, bTrack = ?, "
                           "bPayable = ?, bPaidup = ?, fBilling = ?, sDescription = ? where iCode = ?"),
            {values.begin, endValue(values), int(values.track), int(values.payable), int(values.paidUp),
             values.rate.toDouble(), descriptionToStore(values), periodCode});
    const TChange change = periodTotals(m_db, periodCode);
    savepoint.release();
    announce(m_changes, change);
}

void QmPeriodStore::updatePeriodTotals(qint64 periodCode)
{
    periodTotals(m_db, periodCode);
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
    // The period leaves one task and joins another: both hear of it.
    TChange change;
    addLinksOf(m_db, periodCode, change);
    sqlExec(m_db, QStringLiteral("update dbQmPeriods set iLinkToProjectCode = ?, iLinkToTaskCode = ? where iCode = ?"),
            {project, taskCode, periodCode});
    addLinksOf(m_db, periodCode, change);
    updateTotalsOf(m_db, change.tasks, change.projects);
    savepoint.release();
    announce(m_changes, change);
    return true;
}

void QmPeriodStore::deleteProject(qint64 projectCode)
{
    SqlSavepoint savepoint(m_db, QStringLiteral("cascade"));
    // Periods of this project may sit under tasks of others, whose totals then shrink.
    TChange change;
    change.tasks = codesOf(
        m_db, QStringLiteral("select distinct iLinkToTaskCode from dbQmPeriods where iLinkToProjectCode = ?"), projectCode);
    sqlExec(m_db, QStringLiteral("delete from dbQmPeriods where iLinkToProjectCode = ?"), {projectCode});
    sqlExec(m_db, QStringLiteral("delete from dbQmTasks where iLinkToProjectCode = ?"), {projectCode});
    sqlExec(m_db, QStringLiteral("delete from dbQmProjects where iCode = ?"), {projectCode});
    updateTotalsOf(m_db, change.tasks, {});
    savepoint.release();
    if (m_changes)
        emit m_changes->projectChanged(projectCode);
    announce(m_changes, change);
}

void QmPeriodStore::deleteTask(qint64 taskCode)
{
    SqlSavepoint savepoint(m_db, QStringLiteral("cascade"));
    const QVariant project = sqlValue(m_db, QStringLiteral("select iLinkToProjectCode from dbQmTasks where iCode = ?"),
                                      {taskCode});
    TChange change;
    change.projects = codesOf(
        m_db, QStringLiteral("select distinct iLinkToProjectCode from dbQmPeriods where iLinkToTaskCode = ?"), taskCode);
    sqlExec(m_db, QStringLiteral("delete from dbQmPeriods where iLinkToTaskCode = ?"), {taskCode});
    sqlExec(m_db, QStringLiteral("delete from dbQmTasks where iCode = ?"), {taskCode});
    updateTotalsOf(m_db, {}, change.projects);
    savepoint.release();
    if (m_changes && project.isValid())
        emit m_changes->taskChanged(project.toLongLong(), taskCode);
    announce(m_changes, change);
}

void QmPeriodStore::deletePeriod(qint64 periodCode)
{
    SqlSavepoint savepoint(m_db, QStringLiteral("cascade"));
    TChange change;
    addLinksOf(m_db, periodCode, change);
    sqlExec(m_db, QStringLiteral("delete from dbQmPeriods where iCode = ?"), {periodCode});
    updateTotalsOf(m_db, change.tasks, change.projects);
    savepoint.release();
    announce(m_changes, change);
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

QString QmPeriodStore::periodsAroundSql()
{
    // One count per length class; each binds the time for the finish and its window of starts.
    QStringList counts;
    const int classes = int(std::size(kSpanClassLengths));
    for (int c = 0; c <= classes; ++c)
        counts << QStringLiteral("(SELECT count(*) FROM dbQmPeriods WHERE %1 = %2 AND dtEndTime >= ? AND %3)")
                      .arg(QLatin1String(kSpanClass))
                      .arg(c)
                      .arg(c < classes ? QStringLiteral("dtBeginTime BETWEEN ? AND ?") : QStringLiteral("dtBeginTime <= ?"));
    return QStringLiteral("SELECT ") + counts.join(QStringLiteral(" + "));
}

qint64 QmPeriodStore::periodsAround(double time) const
{
    QVariantList params;
    for (double length : kSpanClassLengths)
        params << time << time - 2 * length << time;
    params << time << time;
    QSqlQuery q = sqlExec(m_db, periodsAroundSql(), params);
    return q.next() ? q.value(0).toLongLong() : 0;
}

QString QmPeriodStore::spanIndexStatement()
{
    return QStringLiteral("CREATE INDEX IF NOT EXISTS ixPeriodsSpan ON dbQmPeriods (%1, dtBeginTime)")
        .arg(QLatin1String(kSpanClass));
}

QString QmPeriodStore::spanIndexCondition(const QString &periods)
{
    QStringList classes;
    for (int c = 0; c <= int(std::size(kSpanClassLengths)); ++c)
        classes << QString::number(c);
    // The index matches only its own expression, so the columns keep their order and spelling.
    QString span = QLatin1String(kSpanClass);
    span.replace(QStringLiteral("dtEndTime - dtBeginTime"),
                 QStringLiteral("%1.dtEndTime - %1.dtBeginTime").arg(periods));
    return span + QStringLiteral(" IN (") + classes.join(QStringLiteral(", ")) + QLatin1Char(')');
}

std::optional<TPeriodRow> QmPeriodStore::period(qint64 periodCode, qint64 *taskCode, qint64 *projectCode) const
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

void QmPeriodStore::setProjectHidden(qint64 projectCode, bool hidden)
{
    updateProject(projectCode, QStringLiteral("bHide"), hidden ? 1 : 0);
}

void QmPeriodStore::setTaskHidden(qint64 taskCode, bool hidden)
{
    updateTask(taskCode, QStringLiteral("bHide"), hidden ? 1 : 0);
}

void QmPeriodStore::setProjectProgress(qint64 projectCode, int progress)
{
    updateProject(projectCode, QStringLiteral("iProgress"), progress);
}

void QmPeriodStore::setTaskProgress(qint64 taskCode, int progress)
{
    updateTask(taskCode, QStringLiteral("iProgress"), progress);
}

void QmPeriodStore::rememberTask(qint64 projectCode, qint64 taskCode)
{
    updateProject(projectCode, QStringLiteral("iCodeA"), taskCode);
}

void QmPeriodStore::rememberPeriod(qint64 taskCode, qint64 periodCode)
{
    updateTask(taskCode, QStringLiteral("iLastSelectedPeriod"), periodCode);
}

void QmPeriodStore::updateProject(qint64 projectCode, const QString &field, const QVariant &value)
{
    sqlExec(m_db, QStringLiteral("update dbQmProjects set %1 = ? where iCode = ?").arg(field), {value, projectCode});
    if (m_changes)
        emit m_changes->projectChanged(projectCode);
}

void QmPeriodStore::updateTask(qint64 taskCode, const QString &field, const QVariant &value)
{
    QSqlQuery q = sqlExec(m_db, QStringLiteral("update dbQmTasks set %1 = ? where iCode = ? returning iLinkToProjectCode")
                                    .arg(field),
                          {value, taskCode});
    const qint64 project = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    if (m_changes && project)
        emit m_changes->taskChanged(project, taskCode);
}
