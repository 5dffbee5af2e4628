#pragma once
#include <QDateTime>
#include <functional>

// The program's one clock. Start, Stop, the SQL Now() function and every "now" of the program
// read it, so tests can move time by replacing its source.
class ProgramClock
{
public:
    // The local wall-clock time, carried as the data file stores it (see WallClock).
    static QDateTime now();
    // Now as the data file stores it: an OLE date of whole seconds, the time every editor shows
    // (Start, Stop and every other "now" that is written).
    static double storedNow();
    static void setSource(std::function<QDateTime()> source);
    static void reset();
};
