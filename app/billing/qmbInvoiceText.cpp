/*
 * Turns OLE dates, durations, money and addresses into the texts an invoice and its queries use.
 * Date values are split into a calendar day and milliseconds by one helper, while durations stay
 * signed day counts. Both money texts end in one formatter that cuts surplus decimals, so rounding
 * or choosing the decimals has to happen before it is called.
 */
#include "app/billing/qmbInvoiceText.h"

#include "app/data/WorkTimeText.h"
#include "app/data/RoundToCents.h"
#include "app/data/qmbRunningTime.h"
#include "platform/report/ReportDocument.h"

#include <cmath>

namespace {

constexpr qint64 msPerDay = 86400000;
const QDate oleEpoch(1899, 12, 30);

// Date and time of day of an OLE date: before the epoch the whole part counts backwards while the
// fraction still counts the time of day forwards.
bool oleParts(double value, QDate &date, qint64 &msOfDay)
{
    // Tested before the cast below, because converting NaN, infinity or a huge double to an
    // integer is undefined.
    if (!std::isfinite(value) || std::fabs(value) > 2.9e6)
        return false;
    qint64 days = qint64(std::trunc(value));
    // For -1.25 the day is -1 and the fraction 0.25, giving 29 December 1899 at 06:00.
    qint64 ms = std::llround(std::fabs(value - double(days)) * double(msPerDay));
    // Rounding can reach a full day, which no time of day can hold: 2.9999999999 becomes day 3 at
    // 0 ms.
    if (ms >= msPerDay) {
        ms -= msPerDay;
        days += value < 0 ? -1 : 1;
    }
    date = oleEpoch.addDays(days);
    msOfDay = ms;
    return true;
}

} // namespace

QString AccessDateLiteral(double value)
{
    QDate date;
    qint64 ms = 0;
    // On failure ms is still 0, so the literal is #12/30/1899 00:00:00#.
    if (!oleParts(value, date, ms))
        date = oleEpoch;
    const qint64 seconds = ms / 1000;
    return QStringLiteral("#%1/%2/%3 %4:%5:%6#")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

QDateTime OleWallClock(double value)
{
    QDate date;
    qint64 ms = 0;
    if (!oleParts(value, date, ms))
        return {};
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(int(ms)), Qt::UTC);
}

qint64 OleMilliseconds(double value)
{
    // A plain signed count, unlike oleParts: -1.25 gives -108000000.
    return std::llround(value * double(msPerDay));
}

QString TaskWorkTimeText(double days)
{
    const qint64 ms = OleMilliseconds(days);
    return ms < 0 ? QLatin1Char('-') + ElapsedText(-ms) : ElapsedText(ms);
}

QString TimeToHours(const QVariant &argument)
{
    QVariant value = argument;
    // Unwrapped before the type tests; an empty list becomes an invalid variant, which leaves days
    // at 0.
    if (value.typeId() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        value = list.isEmpty() ? QVariant() : list.first();
    }
    double days = 0;
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
        // Back to days since the epoch: 31 December 1899 12:00 gives 1.5.
        days = double(oleEpoch.daysTo(dt.date())) + dt.time().msecsSinceStartOfDay() / double(msPerDay);
    } else if (value.typeId() == QMetaType::QString) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        days = ok && std::isfinite(d) ? d : 0;
    } else if (value.isValid() && !value.isNull()) {
        bool ok = false;
        const double d = value.toDouble(&ok);
        days = ok && std::isfinite(d) ? d : 0;
    }
    if (days < 0)
        return QStringLiteral("BAD DATE");
    return WorkTimeText(days);
}

namespace {

// Money in `locale` whole: digits, separators and the currency pattern around them; `decimals` of
// the four a Currency holds are shown, from the left.
QString localeMoney(qint64 units, int decimals, const QLocale &locale)
{
    // Negated as unsigned, because the lowest qint64 has no positive counterpart.
    const quint64 a = units < 0 ? quint64(0) - quint64(units) : quint64(units);
    QString figure = locale.toString(a / 10000) + locale.decimalPoint();
    quint64 fraction = a % 10000;
    // Takes the leading digit each round: 2345 gives 2, then 3450 gives 3. With two decimals the
    // 45 is dropped.
    for (int d = 0; d < decimals; ++d, fraction = fraction % 1000 * 10)
        figure += locale.toString(fraction / 1000);
    const MoneyAffixes around = LocaleMoneyAffixes(locale, units < 0);
    return around.before + figure + around.after;
}

} // namespace

QString InvoiceMoneyText(Currency value, const QLocale &locale)
{
    return localeMoney(RoundToCents(value).units(), 2, locale);
}

QString InvoiceRateText(Currency rate, const QLocale &locale)
{
    int decimals = 4;
    // Drops trailing zeros down to two decimals: 150 units leave three (0.015), 125000 units leave
    // two (12.50).
    for (qint64 rest = rate.units() % 10000; decimals > 2 && rest % 10 == 0; rest /= 10)
        --decimals;
    return localeMoney(rate.units(), decimals, locale);
}

QString AddressBlock(const TAddress &a)
{
    const QString lines[] = {
        a.sAddress1,
        a.sAddress2,
        a.sCity + QLatin1Char(' ') + a.sState + QLatin1Char(' ') + a.sZIP,
        a.sTel1 + QLatin1Char(' ') + a.sTel2,
        a.sFax1 + QLatin1Char(' ') + a.sFax2,
        a.sEmail,
        a.sWebsite,
    };
    QString block;
    for (const QString &line : lines) {
        bool blank = true;
        // The joining blanks don't count as content, so a line with no city, state or ZIP is
        // dropped.
        for (QChar c : line)
            if (c.unicode() > ' ') {
                blank = false;
                break;
            }
        if (!blank)
            block += line + QLatin1String("\r\n");
    }
    return block;
}

QString ShortDateText(const QDate &date)
{
    return QStringLiteral("%1/%2/%3")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QDate ParseShortDate(const QString &text)
{
    // Capital MM is the month in Qt formats; mm would mean minutes.
    return QDate::fromString(text.trimmed(), QStringLiteral("MM/dd/yyyy"));
}
