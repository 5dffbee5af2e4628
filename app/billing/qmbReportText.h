#pragma once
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

// TIMERANGE: "From: " + from + " to " + to, each "mm/dd/yyyy" followed by the time of day
// ("h:mm:ss AM") unless it is midnight.
QString TimeRangeText(const QDateTime &from, const QDateTime &to);
// The date and time a report was printed: "mm/dd/yyyy h:mm:ss AM".
QString PrintedAtText(const QDateTime &at);

