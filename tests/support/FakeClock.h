#pragma once
#include <QDateTime>

// Replaces the program clock for the lifetime of the guard; time moves only when the test says so.
class FakeClockGuard
{
public:
    explicit FakeClockGuard(const QDateTime &start);
    ~FakeClockGuard();
    FakeClockGuard(const FakeClockGuard &) = delete;
    FakeClockGuard &operator=(const FakeClockGuard &) = delete;

    QDateTime now() const { return m_now; }
    void set(const QDateTime &t) { m_now = t; }
    void advanceMSecs(qint64 ms) { m_now = m_now.addMSecs(ms); }
    void advanceSecs(qint64 s) { m_now = m_now.addSecs(s); }

private:
    QDateTime m_now;
};
