#pragma once
#include "app/billing/PeriodRange.h"
#include "platform/report/ReportTemplate.h"

#include <QDateTime>
#include <QString>
#include <optional>

// The two time-listing templates of the Reports dialog (PeriodsReport on dsPeriods,
// CustomerReport on dsCustomers), over the rows of TReportRowSource.

// What the dialog answers for the templates' user functions and fields.
struct TReportFunctions
{
    QString companyName;   // dsCompany."sCompanyName"
    std::optional<TPeriodRange> range;   // TIMERANGE: the range that selected the rows, if any
    QDateTime printedAt;   // [Date] [Time]
    bool decimal = false;  // bCheckDecimal
};

// The Total Times Listing: page header with company, range, page count and date; project and task
// groups with time totals (a task group kept on one page when it fits); one line per period.
ReportTemplate PeriodsReport(const ReportTable &rows, const TReportFunctions &functions);

// The Customer Report: the same listing headed with the customer's name.
ReportTemplate CustomerReport(const ReportTable &rows, const TReportFunctions &functions);
