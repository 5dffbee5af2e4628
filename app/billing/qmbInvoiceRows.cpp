#include "app/billing/qmbInvoiceRows.h"

#include "platform/sql/SqlExec.h"

#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>

QStringList NumberRepeatedColumns(const QStringList &names)
{
    QHash<QString, int> seen;
    QStringList out;
    out.reserve(names.size());
    for (const QString &name : names) {
        const int n = seen.value(name.toLower(), 0);
        seen.insert(name.toLower(), n + 1);
        out.append(n == 0 ? name : name + QLatin1Char('_') + QString::number(n));
    }
    return out;
}

QVector<TInvoiceRowSource::Project> TInvoiceRowSource::projects() const
{
    QSqlQuery q = sqlExec(m_db,
        QStringLiteral("SELECT p.iCode, p.sProjectName, c.sCustomerName, p.bPayable, p.sDescription, "
                       "p.iLinkToCustomerCode FROM dbQmProjects p INNER JOIN dbQmCustomers c "
                       "ON p.iLinkToCustomerCode = c.iCode ORDER BY p.sProjectName COLLATE NOCASE, p.iCode"));
    QVector<Project> out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt() != 0,
                    q.value(4).toString(), q.value(5).toLongLong()});
    return out;
}

QVector<TInvoiceRowSource::Task> TInvoiceRowSource::tasks(qint64 projectCode) const
{
    QSqlQuery q = sqlExec(m_db,
        QStringLiteral("SELECT iCode, sTaskName, dtWorkTime FROM dbQmTasks WHERE iLinkToProjectCode = ? "
                       "ORDER BY iLinkToPriorityCode, iCode"),
        {projectCode});
    QVector<Task> out;
    while (q.next())
        out.append({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toDouble()});
    return out;
}

namespace {

// The condition that reaches a customer's finished periods through the index of their projects.
const QString kCustomerPeriods = QStringLiteral(
    "dbQmPeriods.iLinkToProjectCode IN (SELECT iCode FROM dbQmProjects WHERE iLinkToCustomerCode = ? "
    "AND iLinkToCustomerCode IN (SELECT iCode FROM dbQmCustomers)) "
    "AND dbQmPeriods.dtEndTime IS NOT NULL ");

// The codes as a JSON array, one bound value however many there are.
QString JsonCodes(const QList<qint64> &codes)
{
    QString out(QLatin1Char('['));
    for (qsizetype i = 0; i < codes.size(); ++i) {
        if (i)
            out += QLatin1Char(',');
        out += QString::number(codes.at(i));
    }
    return out + QLatin1Char(']');
}

} // namespace

TInvoiceRowSource::Statement TInvoiceRowSource::invoiceRowsStatement(qint64 customerCode, std::optional<Range> range,
                                                                    const std::optional<QList<qint64>> &tasks)
{
    QString sql = QStringLiteral(
        "SELECT * FROM (((dbQmPeriods LEFT JOIN dbQmTasks ON dbQmPeriods.iLinkToTaskCode = dbQmTasks.iCode) "
        "LEFT JOIN dbQmProjects ON dbQmPeriods.iLinkToProjectCode = dbQmProjects.iCode) "
        "LEFT JOIN dbQmCustomers ON dbQmProjects.iLinkToCustomerCode = dbQmCustomers.iCode) "
        "WHERE dbQmCustomers.iCode = ? AND ") + kCustomerPeriods;
    QVariantList params{customerCode, customerCode};
    if (tasks) {
        sql += QStringLiteral("AND dbQmPeriods.iLinkToTaskCode IN (SELECT value FROM json_each(?)) ");
        params << JsonCodes(*tasks);
    }
    AddRangeCondition(sql, params, QStringLiteral("dbQmPeriods"), range);
    sql += QStringLiteral("ORDER BY dbQmProjects.iCode, dbQmTasks.iCode, dbQmPeriods.iCode");
    return {sql, params};
}

ReportTable TInvoiceRowSource::invoiceRows(qint64 customerCode, std::optional<Range> range,
                                           const std::optional<QList<qint64>> &tasks) const
{
    const Statement statement = invoiceRowsStatement(customerCode, range, tasks);
    return QueryReportTable(m_db, statement.sql, statement.params);
}

bool TInvoiceRowSource::hasInvoiceRows(qint64 customerCode, std::optional<Range> range) const
{
    QString sql = QStringLiteral("SELECT EXISTS (SELECT 1 FROM dbQmPeriods WHERE ") + kCustomerPeriods;
    QVariantList params{customerCode};
    AddRangeCondition(sql, params, QStringLiteral("dbQmPeriods"), range);
    QSqlQuery q = sqlExec(m_db, sql + QLatin1Char(')'), params);
    return q.next() && q.value(0).toBool();
}

QVariantMap TInvoiceRowSource::company() const
{
    QSqlQuery q = sqlExec(m_db, QStringLiteral("SELECT * FROM dbQmCompany ORDER BY iCode LIMIT 1"));
    QVariantMap out;
    if (q.next()) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            out.insert(r.fieldName(i), r.value(i));
    }
    return out;
}

ReportTable QueryReportTable(const QSqlDatabase &db, const QString &sql, const QVariantList &params)
{
    QSqlQuery q = sqlExec(db, sql, params);
    const QSqlRecord record = q.record();
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i));
    ReportTable table(NumberRepeatedColumns(names));
    const int columns = int(names.size());
    while (q.next()) {
        QVector<QVariant> row(columns);
        for (int i = 0; i < columns; ++i)
            row[i] = q.value(i);
        table.appendRow(std::move(row));
    }
    return table;
}
