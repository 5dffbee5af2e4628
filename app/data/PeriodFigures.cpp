/*
 * Turns two OLE dates into a length and a length into money, cutting each date to its second
 * before subtracting.
 */
#include "app/data/PeriodFigures.h"

#include "app/data/RoundToCents.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr qint64 msPerDay = 86400000;
}

qint64 OleWholeSeconds(double value)
{
    if (!std::isfinite(value) || std::fabs(value) > 2.9e6)
        return 0;
    // Before 1899-12-30 the whole part counts backwards while the fraction counts the time of
    // day forwards (-1.25 is 29 December 06:00).
    const double days = std::trunc(value);
    // For -1.25 this is -86400000 + 21600000 = -64800000 ms.
    const qint64 ms = qint64(days) * msPerDay + std::llround(std::fabs(value - days) * double(msPerDay));
    // Rounds to the earlier second below zero too: -1500 ms gives -2, where plain division would
    // give -1.
    return ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
}

qint64 PeriodDurationMs(double begin, double end)
{
    return (OleWholeSeconds(end) - OleWholeSeconds(begin)) * 1000;
}

Currency InvoiceAmount(Currency rate, qint64 durationMs)
{
    // A whole number of cents, with room left for the half cent that rounding may add.
    constexpr qint64 largest = (std::numeric_limits<qint64>::max() - 50) / 100 * 100;
    const bool negative = (rate.units() < 0) != (durationMs < 0);
    const qint64 units = Currency::amountFor(rate, durationMs)
                             .value_or(Currency::fromUnits(negative ? -largest : largest))
                             .units();
    return RoundToCents(Currency::fromUnits(std::clamp(units, -largest, largest)));
}
