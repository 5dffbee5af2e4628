/*
 * Measures one whole run of an operation in a forked child, then repeats it with kills spread over
 * that time and records what the target and its folder look like. prepare() resets the scene
 * before each run, and the counts are taken before the next reset.
 */
#include "tests/support/KilledRuns.h"
#include "tests/support/FileFixture.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

bool RunChild(const std::function<bool()> &op, qint64 delayUs)
{
    const pid_t pid = ::fork();
    // _exit leaves the child without running the exit handlers and static destructors it shares
    // with the parent.
    if (pid == 0)
        ::_exit(op() ? 0 : 1);
    if (pid < 0)
        return false;
    if (delayUs >= 0) {
        ::usleep(useconds_t(delayUs));
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by SIGKILL has not exited normally, so it counts as unsuccessful.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

KilledRuns RunKilled(const std::function<bool()> &op, const std::function<void()> &prepare,
                     const std::function<bool()> &targetIsWhole, const QString &folder, const QString &target,
                     int runs)
{
    const auto leftovers = [&] {
        QStringList left = FileTree(folder);
        left.removeAll(QFileInfo(target).fileName());
        return left;
    };
    KilledRuns outcome;
    prepare();
    QElapsedTimer timer;
    timer.start();
    outcome.wholeRunDone = RunChild(op, -1);
    // At least 1000 µs, so the random range below is never empty.
    const qint64 fullRunUs = qMax<qint64>(timer.nsecsElapsed() / 1000, 1000);
    // The fixed seed gives the same random sequence in each test run.
    QRandomGenerator gen(20);
    for (int run = 0; run < runs; ++run) {
        prepare();
        // The range goes a quarter past the measured time: 8000 µs gives delays from 0 to 9999, so
        // some kills may come after the work is done.
        RunChild(op, gen.bounded(fullRunUs * 5 / 4));
        if (outcome.brokenRun < 0 && !targetIsWhole())
            outcome.brokenRun = run;
    }
    outcome.leftAfterKills = leftovers().size();
    prepare();
    outcome.nextRunDone = RunChild(op, -1);
    outcome.leftAfterNextRun = leftovers();
    return outcome;
}

std::unique_ptr<QTemporaryDir> KilledRunsFolder()
{
    const QString base = qEnvironmentVariable("QM_SIDE_FILE_TEST_DIR");
    return base.isEmpty() ? std::make_unique<QTemporaryDir>()
                          : std::make_unique<QTemporaryDir>(base + QStringLiteral("/qm-killed-XXXXXX"));
}
