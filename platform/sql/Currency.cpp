/*
 * Converts doubles to counts of 1/10000 and multiplies an hourly rate by a duration in 128-bit
 * integers, so the product cannot overflow before it is rounded.
 */
#include "platform/sql/Currency.h"

#include <cmath>
#include <limits>

Currency Currency::fromDouble(double value)
{
    // Out of range: the nearest value the type holds, never undefined behaviour.
    constexpr double limit = 9.2e18;
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    const double units = value * 10000.0;
    // NaN becomes zero.
    if (std::isnan(units))
        return {};
    if (units >= limit)
        return fromUnits(largest);
    if (units <= -limit)
        return fromUnits(-largest);
    return fromUnits(std::llround(units));
}

std::optional<Currency> Currency::amountFor(Currency hourlyRate, qint64 milliseconds)
{
    constexpr __int128 msPerHour = 3600000;
    const __int128 product = __int128(hourlyRate.units()) * milliseconds;
    __int128 q = product / msPerHour;
    const __int128 r = product % msPerHour;
    const __int128 twice = (r < 0 ? -r : r) * 2;
    // Division truncates toward zero, so rounding steps away from it. For half an hour, 1 unit
    // gives 0.5 and stays 0, while 3 units give 1.5 and become 2.
    if (twice > msPerHour || (twice == msPerHour && (q % 2) != 0))
        q += product < 0 ? -1 : 1;
    if (q > std::numeric_limits<qint64>::max() || q < -std::numeric_limits<qint64>::max())
        return std::nullopt;
    return fromUnits(qint64(q));
}
