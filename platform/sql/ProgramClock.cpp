/*
 * Reads the time from a replaceable shared source, or from the system clock while none is set.
 */
#include "platform/sql/ProgramClock.h"
#include "platform/sql/OleDate.h"

namespace {
std::function<QDateTime()> &source()
{
    static std::function<QDateTime()> s;
    return s;
}
}

QDateTime ProgramClock::now()
{
    return WallClock(source() ? source()() : QDateTime::currentDateTime());
}

double ProgramClock::storedNow()
{
    const QDateTime t = now();
    // Milliseconds are cut, not rounded: 10:00:00.999 is stored as 10:00:00.
    return toOleDate(t.addMSecs(-t.time().msec()));
}

void ProgramClock::setSource(std::function<QDateTime()> s)
{
    source() = std::move(s);
}

void ProgramClock::reset()
{
    source() = nullptr;
}
