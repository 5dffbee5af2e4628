/*
 * Turns durations and dates into the strings and spreadsheet cells of the time reports. Durations
 * arrive in milliseconds. ReportTimeCell takes its text from ReportTimeToHours and, for decimal
 * hours, its number from the same rounding, so the two agree.
 */
#include "app/billing/qmbReportText.h"

#include "app/data/WorkTimeText.h"
#include "app/billing/PeriodRange.h"
#include "app/data/RoundToCents.h"
#include "app/billing/qmbInvoiceText.h"
#include "platform/report/ReportTemplate.h"
#include "platform/sql/Currency.h"


namespace {

// Decimal hours in cents of an hour: 1/10000 hour is 360 ms, ties to even; then whole cents.
qint64 decimalHoursCents(qint64 durationMs)
{
    // 5,400,000 ms gives 15000 units and 150 cents, printed as 1.50. On a tie, 180 ms stays at 0
    // units while 540 ms goes from 1 to 2. Both callers deal with negative durations first.
    qint64 units = durationMs / 360;
    const qint64 rest = durationMs % 360;
    if (rest * 2 > 360 || (rest * 2 == 360 && units % 2 != 0))
        ++units;
    return RoundToCents(Currency::fromUnits(units)).units() / 100;
}

} // namespace

QString ReportTimeToHours(qint64 durationMs, bool decimal)
{
    if (durationMs < 0)
        return QStringLiteral("BAD DATE");
    if (!decimal)
        return WorkTimeText(double(durationMs) / 86400000.0);
    const qint64 cents = decimalHoursCents(durationMs);
    QString whole = QString::number(cents / 100);
    // Goes from right to left so that a comma doesn't shift the places still to come: 1234567
    // becomes 1234,567 and then 1,234,567.
    for (qsizetype i = whole.size() - 3; i > 0; i -= 3)
        whole.insert(i, QLatin1Char(','));
    return whole + QLatin1Char('.') + QString::number(cents % 100).rightJustified(2, QLatin1Char('0'));
}

ReportCell ReportTimeCell(qint64 durationMs, bool decimal)
{
    const QString text = ReportTimeToHours(durationMs, decimal);
    if (durationMs < 0)
        return ReportCell(text);
    if (decimal)
        return ReportCell(text, double(decimalHoursCents(durationMs)) / 100.0, ReportItem::Fixed2);
    return ReportCell(text, double(durationMs) / 86400000.0, ReportItem::Duration);
}

namespace {

QString dateTimeText(const QDateTime &t)
{
    QString text = t.date().toString(QStringLiteral("MM/dd/yyyy"));
    if (t.time().msecsSinceStartOfDay() != 0)
        text += QLatin1Char(' ') + t.time().toString(QStringLiteral("h:mm:ss AP"));
    return text;
}

} // namespace

QString TimeRangeText(const QDateTime &from, const QDateTime &to)
{
    return QStringLiteral("From: ") + dateTimeText(from) + QStringLiteral(" to ") + dateTimeText(to);
}

QString RangeText(const TPeriodRange &range)
{
    // The upper bound lies just past the range: 04/01/2026 at midnight prints as 03/31/2026
    // 11:59:59 PM.
    return TimeRangeText(OleWallClock(range.from), OleWallClock(range.to).addSecs(-1));
}

QString PrintedAtText(const QDateTime &at)
{
    return at.date().toString(QStringLiteral("MM/dd/yyyy")) + QLatin1Char(' ')
           + at.time().toString(QStringLiteral("h:mm:ss AP"));
}
