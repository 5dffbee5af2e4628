/*
 * Builds and runs the selects behind reports, invoices and table exports. The larger reports are
 * made in two steps: a statement function assembles the SQL text with its parameters, and the rows
 * function executes it and hands back a cursor that the caller steps through. Small lists are
 * instead read whole into vectors. Text and parameters grow together, so each condition must
 * append its values in the order in which its placeholders appear. Report and invoice rows come
 * only from periods that have an end.
 */
#include "app/data/QmReportQueries.h"

#include "app/data/QmPeriodQueries.h"
#include "platform/sql/SqlExec.h"

#include <QSqlRecord>

namespace {

// The range's condition on the begin of `periods` (a table or its alias), its two values to
// `params`; nothing without a range. The statements keep running periods out themselves.
void addRangeCondition(QString &where, QVariantList &params, const QString &periods,
                       const std::optional<TPeriodRange> &range)
{
    // The range is half open: a period beginning exactly at its end belongs to the next one.
    if (!range)
        return;
    // Half a millisecond either side absorbs the rounding of times that were computed, not typed.
    constexpr double halfMs = 0.5 / 86400000.0;
    where += QStringLiteral("AND %1.dtBeginTime >= ? AND %1.dtBeginTime < ? ").arg(periods);
    // Both bounds move down by the same amount, so adjoining ranges neither overlap nor leave a
    // gap. With days 45000 to 45001, a begin computed as 45000.999999999 is about 0.09 ms short of
    // midnight; it fails the upper test here and passes the lower test of the range starting at
    // 45001.
    params << range->from - halfMs << range->to - halfMs;
}

// The reports find a range of dates through the span index: a hundred thousand periods of a
// million are then read without walking the others.
void addSpanRange(QString &where, QVariantList &params, const std::optional<TPeriodRange> &range)
{
    if (!range)
        return;
    where += QStringLiteral("AND ") + QmPeriodQueries::spanIndexCondition(QStringLiteral("p")) + QLatin1Char(' ');
    // The span condition adds text but no parameter, so the two bounds are the only values
    // appended; the exact comparison on the begin still decides which rows count.
    addRangeCondition(where, params, QStringLiteral("p"), range);
}

// The caller's where part follows an existing condition, so each piece starts with AND and ends
// with a blank; join must end with a blank as well. With customer set, the join has to supply the
// alias c, and the name comes as an eleventh column after the usual ten. The left joins keep a
// period whose task or project row is missing.
QmReportQueries::Statement reportStatement(const QString &join, const QString &where, const QVariantList &params,
                                           bool customer)
{
    const QString sql =
        QStringLiteral("SELECT p.iCode AS iCode, t.iCode AS iCode_1, j.iCode AS iCode_2, j.sProjectName, t.sTaskName, "
                       "p.sDescription AS sDescription, t.sDescription AS sDescription_1, "
                       "j.sDescription AS sDescription_2, p.dtBeginTime, p.dtEndTime")
        + QLatin1String(customer ? ", c.sCustomerName " : " ")
        + QStringLiteral("FROM dbQmPeriods p LEFT JOIN dbQmTasks t ON p.iLinkToTaskCode = t.iCode "
                         "LEFT JOIN dbQmProjects j ON p.iLinkToProjectCode = j.iCode ")
        + join + QStringLiteral("WHERE p.dtEndTime IS NOT NULL ") + where
        + QStringLiteral("ORDER BY j.iCode, t.iCode, p.iCode");
    return {sql, params};
}

// The condition that reaches a customer's finished periods through the index of their projects.
const QString kCustomerPeriods = QStringLiteral(
    "dbQmPeriods.iLinkToProjectCode IN (SELECT iCode FROM dbQmProjects WHERE iLinkToCustomerCode = ? "
    "AND iLinkToCustomerCode IN (SELECT iCode FROM dbQmCustomers)) "
    "AND dbQmPeriods.dtEndTime IS NOT NULL ");

// The codes as a JSON array, one bound value however many there are.
QString jsonCodes(const QList<qint64> &codes)
{
    // Codes 3 and 7 give [3,7]. An empty list gives [], which json_each expands to no rows, so the
    // condition using it matches nothing.
    QString out(QLatin1Char('['));
    for (qsizetype i = 0; i < codes.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        out += QString::number(codes.at(i));
    }
    return out + QLatin1Char(']');
}

} // namespace

const QList<TExportTable> &ExportTableList()
{
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid. The lookup by name walks this list, so a table left out of it cannot be found there.
    static const QList<TExportTable> tables{TExportTable::Projects, TExportTable::Tasks, TExportTable::Periods,
                                            TExportTable::Company};
    return tables;
}

QString ExportTableName(TExportTable table)
{
    switch (table) {
    case TExportTable::Projects: return QStringLiteral("dbQmProjects");
    case TExportTable::Tasks: return QStringLiteral("dbQmTasks");
    case TExportTable::Periods: return QStringLiteral("dbQmPeriods");
    case TExportTable::Company: break;
    }
    return QStringLiteral("dbQmCompany");
}

std::optional<TExportTable> ExportTableNamed(const QString &name)
{
    // The comparison is exact, including case; an unknown name yields no table.
    for (TExportTable table : ExportTableList())
        if (ExportTableName(table) == name)
            return table;
    return std::nullopt;
}

QmRowCursor::QmRowCursor(QSqlQuery query) : m_query(std::move(query))
{
    // Column names come from the executed statement and not from a row, so they are known before
    // the first step and even for an empty result. Repeated names are kept, one entry per column.
    const QSqlRecord record = m_query.record();
    for (int i = 0; i < record.count(); ++i)
        m_columns.append(record.fieldName(i));
}

bool QmRowCursor::next()
{
    if (m_query.next())
        return true;
    // The query answers false both at the end of the rows and on a failure while stepping. Only
    // the error tells them apart, and without this test a broken read would pass for a short but
    // complete result.
    if (m_query.lastError().isValid())
        throw SqlError(m_query.lastQuery(), m_query.lastError());
    return false;
}

QVector<TNamedCode> QmReportQueries::reportProjects() const
{
    return ReadNamedCodes(m_db, QStringLiteral("SELECT iCode, sProjectName FROM dbQmProjects ORDER BY sProjectName, iCode"));
}

QVector<TNamedCode> QmReportQueries::reportCustomers() const
{
    return ReadNamedCodes(m_db, QStringLiteral("SELECT iCode, sCustomerName FROM dbQmCustomers ORDER BY iCode"));
}

QString QmReportQueries::companyName() const
{
    // The row with the lowest code stands for the company, the same one that company() reads; with
    // no row the name is empty.
    QSqlQuery q = sqlExec(m_db, QStringLiteral("SELECT sCompanyName FROM dbQmCompany ORDER BY iCode LIMIT 1"));
    return q.next() ? q.value(0).toString() : QString();
}

QVector<TInvoiceProject> QmReportQueries::invoiceProjects() const
{
    // The inner join leaves out projects without an existing customer. Names sort without regard
    // to ASCII case, and the code settles equal names so that the order is stable.
    QSqlQuery q = sqlExec(m_db,
        QStringLiteral("SELECT p.iCode, p.sProjectName, c.sCustomerName, p.bPayable, p.sDescription, "
                       "p.iLinkToCustomerCode FROM dbQmProjects p INNER JOIN dbQmCustomers c "
                       "ON p.iLinkToCustomerCode = c.iCode ORDER BY p.sProjectName COLLATE NOCASE, p.iCode"));
    QVector<TInvoiceProject> out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt() != 0,
                    q.value(4).toString(), q.value(5).toLongLong()});
    return out;
}

QVector<TInvoiceTask> QmReportQueries::invoiceTasks(qint64 projectCode) const
{
    // The work time is the total stored with the task, not a sum over periods, so no range applies
    // to it. SQLite sorts nulls first, which puts tasks without a priority at the top.
    QSqlQuery q = sqlExec(m_db,
        QStringLiteral("SELECT iCode, sTaskName, dtWorkTime FROM dbQmTasks WHERE iLinkToProjectCode = ? "
                       "ORDER BY iLinkToPriorityCode, iCode"),
        {projectCode});
    QVector<TInvoiceTask> out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toDouble()});
    return out;
}

QVariantMap QmReportQueries::company() const
{
    QSqlQuery q = sqlExec(m_db, QStringLiteral("SELECT * FROM dbQmCompany ORDER BY iCode LIMIT 1"));
    // Keyed by field name, so callers do not depend on the column order; the map stays empty when
    // the table has no row.
    QVariantMap out;
    if (q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            out.insert(r.fieldName(i), r.value(i));
    }
    return out;
}

QmReportQueries::Statement QmReportQueries::periodRowsStatement(std::optional<qint64> project,
                                                                const std::optional<TPeriodRange> &range)
{
    QString where;
    QVariantList params;
    if (project) {
        where += QStringLiteral("AND j.iCode = ? ");
        // Bound before the range adds its two values, matching the order of the conditions.
        // Testing the joined project's code also drops periods whose project row is missing, which
        // do appear when no project is given.
        params << *project;
    }
    addSpanRange(where, params, range);
    return reportStatement(QString(), where, params, false);
}

QmReportQueries::Statement QmReportQueries::customerRowsStatement(qint64 customer,
                                                                  const std::optional<TPeriodRange> &range)
{
    // A missing customer has a null code and fails this test, so the left joins act as inner ones
    // here.
    QString where = QStringLiteral("AND c.iCode = ? ");
    QVariantList params{customer};
    addSpanRange(where, params, range);
    return reportStatement(QStringLiteral("LEFT JOIN dbQmCustomers c ON j.iLinkToCustomerCode = c.iCode "), where,
                           params, true);
}

QmReportQueries::Statement QmReportQueries::invoiceRowsStatement(qint64 customer,
                                                                 const std::optional<TPeriodRange> &range,
                                                                 const std::optional<QList<qint64>> &tasks)
{
    // Selecting everything from four joined tables repeats names such as iCode, so a name alone
    // does not identify a column; their order follows the joins: periods, tasks, projects,
    // customers.
    QString sql = QStringLiteral(
        "SELECT * FROM (((dbQmPeriods LEFT JOIN dbQmTasks ON dbQmPeriods.iLinkToTaskCode = dbQmTasks.iCode) "
        "LEFT JOIN dbQmProjects ON dbQmPeriods.iLinkToProjectCode = dbQmProjects.iCode) "
        "LEFT JOIN dbQmCustomers ON dbQmProjects.iLinkToCustomerCode = dbQmCustomers.iCode) "
        "WHERE dbQmCustomers.iCode = ? AND ") + kCustomerPeriods;
    // The customer is bound twice, once for the joined row and once inside the shared condition,
    // whose subselect picks the projects.
    QVariantList params{customer, customer};
    // No list means all tasks, while an empty list means none and gives no rows.
    if (tasks) {
        sql += QStringLiteral("AND dbQmPeriods.iLinkToTaskCode IN (SELECT value FROM json_each(?)) ");
        params << jsonCodes(*tasks);
    }
    // The range comes last, so the values run customer, customer, task codes if given, from, to.
    // The span index is not used, because the periods are already reached through their projects.
    addRangeCondition(sql, params, QStringLiteral("dbQmPeriods"), range);
    sql += QStringLiteral("ORDER BY dbQmProjects.iCode, dbQmTasks.iCode, dbQmPeriods.iCode");
    return {sql, params};
}

QmRowCursor QmReportQueries::periodRows(std::optional<qint64> project, const std::optional<TPeriodRange> &range) const
{
    return rows(periodRowsStatement(project, range));
}

QmRowCursor QmReportQueries::customerRows(qint64 customer, const std::optional<TPeriodRange> &range) const
{
    return rows(customerRowsStatement(customer, range));
}

QmRowCursor QmReportQueries::invoiceRows(qint64 customer, const std::optional<TPeriodRange> &range,
                                         const std::optional<QList<qint64>> &tasks) const
{
    return rows(invoiceRowsStatement(customer, range, tasks));
}

bool QmReportQueries::hasInvoiceRows(qint64 customer, const std::optional<TPeriodRange> &range) const
{
    // EXISTS stops at the first match, so nothing is sorted or joined. The shared condition has
    // one placeholder, so the customer is bound once, and the bracket opened here is closed only
    // after the range has been added.
    QString sql = QStringLiteral("SELECT EXISTS (SELECT 1 FROM dbQmPeriods WHERE ") + kCustomerPeriods;
    QVariantList params{customer};
    addRangeCondition(sql, params, QStringLiteral("dbQmPeriods"), range);
    QSqlQuery q = sqlExec(m_db, sql + QLatin1Char(')'), params);
    return q.next() && q.value(0).toBool();
}

QmRowCursor QmReportQueries::tableRows(TExportTable table) const
{
    // The name comes from the fixed set of export tables, so it can be joined into the text;
    // without an ORDER BY the row order is left to the database.
    return QmRowCursor(sqlExec(m_db, QStringLiteral("SELECT * FROM ") + ExportTableName(table)));
}

// Execution happens here, so a statement that cannot run throws before the caller gets a cursor;
// later failures surface from the cursor's next().
QmRowCursor QmReportQueries::rows(const Statement &statement) const
{
    return QmRowCursor(sqlExec(m_db, statement.sql, statement.params));
}
