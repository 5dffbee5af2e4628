#pragma once
#include "platform/sql/Currency.h"

// What a period bills, by one rule wherever its length is shown, printed or billed.

// The wall-clock time of an OLE date as whole seconds since 1899-12-30: the second it shows.
// Milliseconds that an older version stored are dropped, as every editor and list drops them.
qint64 OleWholeSeconds(double value);

// A period's length in milliseconds, always whole seconds: end minus begin, each at the second it
// shows, so the times on screen or paper give the length and the amount ("12:37:59" to "19:10:58"
// is 6:32:59, whatever milliseconds stand behind them).
qint64 PeriodDurationMs(double begin, double end);

// The amount a period bills: rate x hours rounded to 1/10000 (ties to even), then to whole cents
// (halves away from zero). Exact: computed from whole milliseconds, never in floating point. Beyond
// what the money type holds it stays the largest amount of its sign.
Currency InvoiceAmount(Currency rate, qint64 durationMs);
