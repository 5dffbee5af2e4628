#pragma once
#include "platform/sql/Currency.h"

// Whole cents, halves away from zero (1.2350 -> 1.24, -1.2350 -> -1.24).
Currency RoundToCents(Currency value);
