#pragma once
#include "app/billing/PeriodRange.h"
#include "app/data/QmReportQueries.h"
#include "platform/report/ReportData.h"

#include <QSqlDatabase>
#include <QString>
#include <QVector>
#include <optional>

// What the invoice reads, as the dialog and the report engine take it; the reads are those of
// QmReportQueries.
class TInvoiceRowSource
{
public:
    explicit TInvoiceRowSource(const QSqlDatabase &db) : m_queries(db) {}

    using Project = TInvoiceProject;
    QVector<Project> projects() const { return m_queries.invoiceProjects(); }
    using Task = TInvoiceTask;
    QVector<Task> tasks(qint64 projectCode) const { return m_queries.invoiceTasks(projectCode); }

    // The invoice's periods (QmReportQueries::invoiceRows) as a report table. Columns that repeat
    // get "_1", "_2", ... in join order, as the template expects (iCode_1 is the task's code,
    // iCode_2 the project's).
    using Range = TPeriodRange;
    ReportTable invoiceRows(qint64 customerCode, std::optional<Range> range,
                            const std::optional<QList<qint64>> &tasks = std::nullopt) const;
    bool hasInvoiceRows(qint64 customerCode, std::optional<Range> range) const
    {
        return m_queries.hasInvoiceRows(customerCode, range);
    }
    QVariantMap company() const { return m_queries.company(); }

private:
    QmReportQueries m_queries;
};

// Column names of a query with repeats numbered: the second "iCode" becomes "iCode_1", the third
// "iCode_2" (names compared without regard to case).
QStringList NumberRepeatedColumns(const QStringList &names);

// Takes the rows of a read as they come and keeps them as a report table, columns named as the
// read names them, repeats numbered (NumberRepeatedColumns). Throws SqlError.
ReportTable ReportTableOf(QmRowCursor rows);
