#pragma once
#include <QList>
#include <QObject>
#include <QTimer>
#include <functional>

// Holds the messages of a second start (open a file, exit) until the program is back in its main
// loop: never in the middle of an open, a close, a message box or any other modal window, whose
// own event loops would otherwise run them half way through that work.
class TMessageQueue : public QObject
{
    Q_OBJECT
public:
    explicit TMessageQueue(QObject *parent = nullptr);

    // Marks an operation that a message must not interrupt, for the scope's lifetime.
    class Busy
    {
    public:
        explicit Busy(TMessageQueue &queue) : m_queue(queue) { ++m_queue.m_busy; }
        ~Busy();
        Busy(const Busy &) = delete;
        Busy &operator=(const Busy &) = delete;

    private:
        TMessageQueue &m_queue;
    };

    // No operation running, no message box up, no modal window open.
    bool isIdle() const;
    // Runs handler now when idle, otherwise once the program is idle again (in arrival order).
    void post(std::function<void()> handler);
    // The exit request: queued messages are dropped, boxes answer at once from now on, open boxes
    // and modal windows are closed, and exitHandler runs as soon as nothing is on the stack. Once
    // it has run, later messages and exit requests are ignored: the program is ending.
    void postExit(std::function<void()> exitHandler);

private:
    void flush();
    static void closeModalWindows();

    int m_busy = 0;
    QList<std::function<void()>> m_queue;
    std::function<void()> m_exit;
    bool m_ending = false;   // the exit handler has run
    QTimer m_retry;
};
