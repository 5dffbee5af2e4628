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
    static void setSource(std::function<QDateTime()> source);
    static void reset();
};
