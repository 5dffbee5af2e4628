/*
 * Converts between date-times and signed day counts, where the fraction is a time of day whatever
 * the sign.
 */
#include "platform/sql/OleDate.h"

#include <cmath>

namespace {
constexpr qint64 msPerDay = 86400000;
const QDate oleEpoch(1899, 12, 30);
}

QDateTime WallClock(QDate date, QTime time)
{
    return QDateTime(date, time, Qt::UTC);
}

QDateTime WallClock(const QDateTime &dateTime)
{
    if (!dateTime.isValid())
        return {};
    return WallClock(dateTime.date(), dateTime.time());
}

double toOleDate(const QDateTime &dateTime)
{
    const qint64 days = oleEpoch.daysTo(dateTime.date());
    const double fraction = double(dateTime.time().msecsSinceStartOfDay()) / double(msPerDay);
    return days >= 0 ? double(days) + fraction : double(days) - fraction;
}

QDateTime fromOleDate(double oleDate)
{
    // Beyond about 2.9 million days QDate and the arithmetic below stop being meaningful.
    if (!std::isfinite(oleDate) || std::fabs(oleDate) > 2.9e6)
        return {};
    qint64 days = qint64(std::trunc(oleDate));
    // For -1.25 the whole part is -1 and the remainder 0.25 gives 21600000 ms, or 06:00.
    qint64 ms = std::llround(std::fabs(oleDate - double(days)) * double(msPerDay));
    // Rounding can reach a full day, which QTime cannot hold: 0.9999999999 becomes midnight of day
    // 1.
    if (ms >= msPerDay) {
        ms -= msPerDay;
        ++days;
    }
    return WallClock(oleEpoch.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}
