#pragma once
#include <QDateTime>

// Dates in the data file are OLE dates: days since 1899-12-30 in wall-clock time, the time of day as
// the fraction. Before that day the whole part counts backwards while the fraction still counts the
// time of day forwards (-1.25 is 1899-12-29 06:00). Both directions round to whole milliseconds.
//
// A wall-clock time is carried in a QDateTime marked Qt::UTC: such a value has no daylight-saving gaps or
// overlaps, so a stored 02:30 on a spring-forward night stays 02:30, and differences are those of
// the OLE days. toOleDate takes the date and time of day of any QDateTime as they read, with no
// time-zone step.
double toOleDate(const QDateTime &dateTime);
QDateTime fromOleDate(double oleDate);   // an invalid QDateTime for NaN, infinite or absurd values

// The wall-clock carrier of a date and time of day, and of the date and time a QDateTime reads.
QDateTime WallClock(QDate date, QTime time);
QDateTime WallClock(const QDateTime &dateTime);
