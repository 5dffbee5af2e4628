/*
 * Raises the soft RLIMIT_NOFILE of this process and keeps the replaced value, so that child
 * processes can be put back to it. A successful raise() stores that value in g_started and
 * registers restoreInChild() as a fork handler, which does nothing while g_started still holds
 * RLIM_INFINITY.
 */
#include "platform/desktop/OpenFileLimit.h"

#include <algorithm>
#include <atomic>
#include <pthread.h>
#include <sys/resource.h>

namespace OpenFileLimit {

namespace {
qint64 softOf(const rlimit &limit)
{
    return limit.rlim_cur == RLIM_INFINITY ? -2 : qint64(limit.rlim_cur);
}

// The soft limit the program was started with; RLIM_INFINITY while nothing was raised.
std::atomic<rlim_t> g_started{RLIM_INFINITY};

void rememberStarted(rlim_t soft)
{
    rlim_t none = RLIM_INFINITY;
    // Only the first raise gets through the exchange: after 1024 to 4096 to 16384, g_started still
    // holds 1024, and the handler is registered once.
    if (g_started.compare_exchange_strong(none, soft))
        ::pthread_atfork(nullptr, nullptr, restoreInChild);
}
}

qint64 raise(qint64 wanted)
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    if (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= rlim_t(wanted))
        return softOf(limit);
    // With 16384 wanted and a hard limit of 4096, the target is 4096.
    const rlim_t target = limit.rlim_max == RLIM_INFINITY ? rlim_t(wanted) : std::min(limit.rlim_max, rlim_t(wanted));
    if (target <= limit.rlim_cur)
        return softOf(limit);
    const rlim_t before = limit.rlim_cur;
    limit.rlim_cur = target;
    if (::setrlimit(RLIMIT_NOFILE, &limit) != 0)
        limit.rlim_cur = before;
    else
        rememberStarted(before);
    return softOf(limit);
}

qint64 current()
{
    rlimit limit{};
    return ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? softOf(limit) : -1;
}

void restoreInChild()
{
    const rlim_t started = g_started.load();
    if (started == RLIM_INFINITY)
        return;
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return;
    limit.rlim_cur = started;
    ::setrlimit(RLIMIT_NOFILE, &limit);
}

} // namespace OpenFileLimit
