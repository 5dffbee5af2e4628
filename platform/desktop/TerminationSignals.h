#pragma once
#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP into a signal on the main thread, so that they end the program
// the orderly way (the handler only writes the signal number to a pipe).
//
// With a deadline, the first exit request (a signal or armDeadline()) also starts a clock: when the
// orderly way has not ended the process after that many seconds (the main thread hangs in a read,
// a window never closes), SIGALRM ends it. The lock it leaves names a dead process and is taken
// over by the next start.
class TerminationSignals : public QObject
{
    Q_OBJECT
public:
    explicit TerminationSignals(int deadlineSeconds = 0, QObject *parent = nullptr);
    ~TerminationSignals() override;

    // An exit request that came another way (the exit message of a second start).
    static void armDeadline();

signals:
    void terminationRequested(int sig);

private:
    QSocketNotifier *m_notifier = nullptr;
};
