#pragma once
#include <QDateTime>
#include <QString>

// The running-time line of the main window, its status bar and the tray panel.

// Elapsed time as "hh:nn:ss"; the hours go on past 24 (25 hours and 5 seconds read 25:00:05).
// A negative span (the clock was put back) reads as 00:00:00.
QString ElapsedText(qint64 msecs);

// A time of day in the user's long time format (without a time-zone name).
QString LongTimeText(const QTime &time);

// "Task: <task> - Begin: <begin time> - <time now> - <elapsed> " (with the trailing blank).
QString RunningTimeText(const QString &task, const QDateTime &begin, const QDateTime &now);
