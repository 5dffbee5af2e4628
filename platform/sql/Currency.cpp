#include "platform/sql/Currency.h"

#include <cmath>

Currency Currency::fromDouble(double value)
{
    return fromUnits(std::llround(value * 10000.0));
}
