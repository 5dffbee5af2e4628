/*
 * Rounds an amount to whole cents in integer arithmetic.
 */
#include "app/data/RoundToCents.h"

Currency RoundToCents(Currency value)
{
    // Integer division cuts toward zero, so the 50 takes the value's sign: -12350 - 50 = -12400
    // stays, while -12349 - 50 = -12399 becomes -12300.
    const qint64 u = value.units();
    return Currency::fromUnits((u >= 0 ? u + 50 : u - 50) / 100 * 100);
}
