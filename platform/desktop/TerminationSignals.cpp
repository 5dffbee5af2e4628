/*
 * The signal handler writes the signal's number into a socket pair, and a notifier on the other
 * end reads it in the event loop, where emitting a Qt signal is allowed. The pair and the deadline
 * flags are global because a plain handler has no object to reach. The handler and armDeadline()
 * share arm(), so whichever comes first starts the clock.
 */
#include "platform/desktop/TerminationSignals.h"
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int g_fds[2] = {-1, -1};
volatile sig_atomic_t g_deadlineSeconds = 0;
volatile sig_atomic_t g_armed = 0;

// Async-signal-safe: alarm() is, and the flags are sig_atomic_t.
void arm()
{
    // A second alarm() would restart the countdown, so repeated requests leave the first deadline
    // standing.
    if (g_deadlineSeconds > 0 && !g_armed) {
        g_armed = 1;
        ::alarm(unsigned(g_deadlineSeconds));
    }
}

void onTerminationSignal(int sig)
{
    arm();
    const char c = char(sig);
    (void)!::write(g_fds[0], &c, 1);
}
}

void TerminationSignals::armDeadline()
{
    arm();
}

TerminationSignals::TerminationSignals(int deadlineSeconds, QObject *parent) : QObject(parent)
{
    if (deadlineSeconds > 0) {
        ::signal(SIGALRM, SIG_DFL);
        g_armed = 0;
        g_deadlineSeconds = deadlineSeconds;
    }
    if (g_fds[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_fds) != 0)
        return;
    m_notifier = new QSocketNotifier(g_fds[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char c = 0;
        while (::read(g_fds[1], &c, 1) == 1)
            emit terminationRequested(int(c));
    });
    // Installed last, so the handler cannot run before its socket exists.
    struct sigaction sa{};
    sa.sa_handler = onTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    if (g_deadlineSeconds > 0) {
        g_deadlineSeconds = 0;
        ::alarm(0);
    }
    struct sigaction sa{};
    sa.sa_handler = SIG_DFL;
    sigemptyset(&sa.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &sa, nullptr);
}
