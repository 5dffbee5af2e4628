#include "app/billing/qmbInvoiceText.h"

#include "app/data/WorkTimeText.h"
#include "app/data/RoundToCents.h"
#include "app/data/qmbRunningTime.h"

#include <cmath>

namespace {

constexpr qint64 msPerDay = 86400000;
const QDate oleEpoch(1899, 12, 30);

// Date and time of day of an OLE date: before the epoch the whole part counts backwards while the
// fraction still counts the time of day forwards.
bool oleParts(double value, QDate &date, qint64 &msOfDay)
{
    if (!std::isfinite(value) || std::fabs(value) > 2.9e6)
        return false;
    qint64 days = qint64(std::trunc(value));
    qint64 ms = std::llround(std::fabs(value - double(days)) * double(msPerDay));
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
    if (value.typeId() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        value = list.isEmpty() ? QVariant() : list.first();
    }
    double days = 0;
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = value.toDateTime();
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

QString InvoiceMoneyText(Currency value, const QLocale &locale)
{
    const qint64 cents = RoundToCents(value).units() / 100;
    const quint64 a = quint64(cents < 0 ? -cents : cents);
    const QString figure = locale.toString(a / 100) + locale.decimalPoint() + locale.toString(a % 100 / 10)
                           + locale.toString(a % 10);
    // The locale's own pattern around a one: the symbol, its place and how a negative amount reads.
    QString pattern = locale.toCurrencyString(qlonglong(cents < 0 ? -1 : 1));
    const QString one = locale.toString(1);
    const qsizetype at = pattern.lastIndexOf(one);
    return at < 0 ? figure : pattern.replace(at, one.size(), figure);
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
    return QDate::fromString(text.trimmed(), QStringLiteral("MM/dd/yyyy"));
}
