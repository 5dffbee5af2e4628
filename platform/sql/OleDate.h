#pragma once
#include <QDateTime>

// Dates in the data file are OLE dates: days since 1899-12-30 in local time, the time of day as the
// fraction. Before that day the whole part counts backwards while the fraction still counts the
// time of day forwards (-1.25 is 1899-12-29 06:00). Both directions round to whole milliseconds.
double toOleDate(const QDateTime &dateTime);
QDateTime fromOleDate(double oleDate);   // an invalid QDateTime for NaN, infinite or absurd values
