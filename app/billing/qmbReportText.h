#pragma once
#include "app/billing/PeriodRange.h"
#include "platform/report/ReportTemplate.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <optional>

// The rules behind the texts of the time reports, free of windows and queries.

// A duration as the reports print it: "BAD DATE" when negative; otherwise the work-time text
// ("1h:30m:0s") or, with decimal, hours with two decimals and "," between thousands ("1.50",
// "12,345.68"). Decimal hours are whole milliseconds rounded to 1/10000 hour (ties to even) and
// then to cents (halves away from zero), so no floating point enters them.
QString ReportTimeToHours(qint64 durationMs, bool decimal);
// The same as a cell: the text, and for a spreadsheet the number behind it (decimal hours with two
// decimals, or the length in days shown as work time); text only for "BAD DATE".
ReportCell ReportTimeCell(qint64 durationMs, bool decimal);

// TIMERANGE: "From: " + from + " to " + to, each "mm/dd/yyyy" followed by the time of day
// ("h:mm:ss AM") unless it is midnight.
QString TimeRangeText(const QDateTime &from, const QDateTime &to);
// The header of a report over `range`: TimeRangeText of its start and of the last second it takes in
// ("From: 03/01/2026 to 03/31/2026 11:59:59 PM").
QString RangeText(const TPeriodRange &range);
// The date and time a report was printed: "mm/dd/yyyy h:mm:ss AM".
QString PrintedAtText(const QDateTime &at);

