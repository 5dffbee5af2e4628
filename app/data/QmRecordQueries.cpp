/*
 * Reads what the record editors show: one stored row picked by table and code, and code-and-name
 * lists for choosing. Each method runs one select and copies the result out, so no query outlives
 * its call.
 */
#include "app/data/QmRecordQueries.h"

#include "platform/sql/SqlExec.h"

#include <QSqlQuery>

namespace {

QString tableOf(TRecordKind kind)
{
    switch (kind) {
    case TRecordKind::Project: return QStringLiteral("dbQmProjects");
    case TRecordKind::Task: return QStringLiteral("dbQmTasks");
    // Leaves the switch for the return below, which gives every path a value.
    case TRecordKind::Period: break;
    }
    return QStringLiteral("dbQmPeriods");
}

} // namespace

QVector<TNamedCode> ReadNamedCodes(const QSqlDatabase &db, const QString &sql)
{
    QVector<TNamedCode> rows;
    QSqlQuery q = sqlExec(db, sql);
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString()});
    return rows;
}

std::optional<QSqlRecord> QmRecordQueries::record(TRecordKind kind, qint64 code) const
{
    // A table name cannot be a bound parameter, so it is put into the text from the fixed set
    // above; only the code is bound.
    QSqlQuery q = sqlExec(m_db, QStringLiteral("Select * From %1 where iCode = ?").arg(tableOf(kind)), {code});
    if (!q.next())
        return std::nullopt;
    return q.record();
}

QVector<TNamedCode> QmRecordQueries::customers() const
{
    return ReadNamedCodes(m_db, QStringLiteral("select iCode, sCustomerName from dbQmCustomers"));
}

QVector<TNamedCode> QmRecordQueries::priorities() const
{
    return ReadNamedCodes(m_db, QStringLiteral("Select iCode, sPriorityName From dbQmPriorities"));
}

QVector<TTaskPlace> QmRecordQueries::taskPlaces() const
{
    QVector<TTaskPlace> rows;
    // The left join keeps a task whose project row is missing; its null project name reads as an
    // empty string.
    QSqlQuery q = sqlExec(m_db, QStringLiteral("select t.iCode, t.sTaskName, p.sProjectName From dbQmTasks t "
                                               "left join dbQmProjects p on p.iCode = t.iLinkToProjectCode"));
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString()});
    return rows;
}
