#include "app/billing/qmbReportRows.h"

#include "app/billing/qmbInvoiceRows.h"

#include "app/data/QmPeriodQueries.h"
#include "platform/sql/SqlExec.h"

#include <QSqlQuery>

QVector<TReportRowSource::Named> TReportRowSource::projects() const
{
    QSqlQuery q = sqlExec(m_db, QStringLiteral("SELECT iCode, sProjectName FROM dbQmProjects ORDER BY sProjectName, iCode"));
    QVector<Named> out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
}

QVector<TReportRowSource::Named> TReportRowSource::customers() const
{
    QSqlQuery q = sqlExec(m_db, QStringLiteral("SELECT iCode, sCustomerName FROM dbQmCustomers ORDER BY iCode"));
    QVector<Named> out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString()});
    return out;
}

QString TReportRowSource::companyName() const
{
    QSqlQuery q = sqlExec(m_db, QStringLiteral("SELECT sCompanyName FROM dbQmCompany ORDER BY iCode LIMIT 1"));
    return q.next() ? q.value(0).toString() : QString();
}

namespace {

// A range of dates is found through the span index: a hundred thousand periods of a million
// are then read without walking the others.
void AddPeriodRange(QString &where, QVariantList &params, const std::optional<TReportRowSource::Range> &range)
{
    if (!range)
        return;
    where += QStringLiteral("AND ") + QmPeriodQueries::spanIndexCondition(QStringLiteral("p")) + QLatin1Char(' ');
    AddRangeCondition(where, params, QStringLiteral("p"), range);
}

} // namespace

TReportRowSource::Statement TReportRowSource::rowsStatement(const QString &join, const QString &where,
                                                          const QVariantList &params, bool customer)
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

TReportRowSource::Statement TReportRowSource::periodRowsStatement(std::optional<qint64> project,
                                                                std::optional<Range> range)
{
    QString where;
    QVariantList params;
    if (project) {
        where += QStringLiteral("AND j.iCode = ? ");
        params << *project;
    }
    AddPeriodRange(where, params, range);
    return rowsStatement(QString(), where, params, false);
}

TReportRowSource::Statement TReportRowSource::customerRowsStatement(qint64 customer, std::optional<Range> range)
{
    QString where = QStringLiteral("AND c.iCode = ? ");
    QVariantList params{customer};
    AddPeriodRange(where, params, range);
    return rowsStatement(QStringLiteral("LEFT JOIN dbQmCustomers c ON j.iLinkToCustomerCode = c.iCode "), where,
                         params, true);
}

ReportTable TReportRowSource::periodRows(std::optional<qint64> project, std::optional<Range> range) const
{
    const Statement statement = periodRowsStatement(project, range);
    return QueryReportTable(m_db, statement.sql, statement.params);
}

ReportTable TReportRowSource::customerRows(qint64 customer, std::optional<Range> range) const
{
    const Statement statement = customerRowsStatement(customer, range);
    return QueryReportTable(m_db, statement.sql, statement.params);
}

