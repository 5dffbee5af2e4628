/*
 * Runs the two report queries and turns their result into the ReportTable that the templates and
 * the layout read.
 */
#include "app/billing/qmbReportRows.h"

#include "app/billing/qmbInvoiceRows.h"

ReportTable TReportRowSource::periodRows(std::optional<qint64> project, std::optional<Range> range) const
{
    return ReportTableOf(m_queries.periodRows(project, range));
}

ReportTable TReportRowSource::customerRows(qint64 customer, std::optional<Range> range) const
{
    return ReportTableOf(m_queries.customerRows(customer, range));
}
