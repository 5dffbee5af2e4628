#pragma once
#include "app/billing/PeriodRange.h"
#include "app/data/QmReportQueries.h"
#include "platform/report/ReportData.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

// What the Reports dialog reads, as the dialog and the report engine take it; the reads are those
// of QmReportQueries.
class TReportRowSource
{
public:
    explicit TReportRowSource(const QSqlDatabase &db) : m_queries(db) {}

    // dbProjectsA: every project by name. dbNameCustomers: every customer, in stored order.
    QVector<TNamedCode> projects() const { return m_queries.reportProjects(); }
    QVector<TNamedCode> customers() const { return m_queries.reportCustomers(); }
    QString companyName() const { return m_queries.companyName(); }

    // The finished periods (QmReportQueries::periodRows, customerRows) as report tables, columns
    // as the templates read them: iCode, iCode_1 (task), iCode_2 (project), sProjectName,
    // sTaskName, sDescription (period), sDescription_1 (task), sDescription_2 (project),
    // dtBeginTime, dtEndTime, and for a customer sCustomerName.
    using Range = TPeriodRange;
    ReportTable periodRows(std::optional<qint64> project, std::optional<Range> range) const;
    ReportTable customerRows(qint64 customer, std::optional<Range> range) const;

private:
    QmReportQueries m_queries;
};
