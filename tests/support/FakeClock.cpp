/*
 * Makes the program clock read the guard's own m_now until the guard goes.
 */
#include "tests/support/FakeClock.h"
#include "platform/sql/ProgramClock.h"

FakeClockGuard::FakeClockGuard(const QDateTime &start) : m_now(start)
{
    ProgramClock::setSource([this] { return m_now; });
}

FakeClockGuard::~FakeClockGuard()
{
    ProgramClock::reset();
}
