#pragma once
// An operation run in child processes that are killed at random points, as a crash or the user
// would stop the program: what stays under the target's name and what is left beside it.
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

struct KilledRuns
{
    bool wholeRunDone = false;     // the first run, not killed, succeeded
    int brokenRun = -1;            // the first killed run after which the target was partial; -1: none
    qsizetype leftAfterKills = 0;  // entries beside the target after the killed runs
    bool nextRunDone = false;      // one more whole run after them succeeded
    QStringList leftAfterNextRun;  // and what it left beside the target
};

// Runs op in a child process; kills it after delayUs microseconds (never when negative).
// Returns whether the child finished its work successfully.
bool RunChild(const std::function<bool()> &op, qint64 delayUs);

// Runs op once whole, then `runs` times killed at a random point of its time, then once more
// whole; prepare() runs before each, targetIsWhole() after each killed run. folder holds only
// the target and what the runs leave.
KilledRuns RunKilled(const std::function<bool()> &op, const std::function<void()> &prepare,
                     const std::function<bool()> &targetIsWhole, const QString &folder, const QString &target,
                     int runs = 20);

// A fresh folder for such runs: below QM_SIDE_FILE_TEST_DIR when set (a file system without
// O_TMPFILE, e.g. a FUSE mount), else below the system's temporary folder.
std::unique_ptr<QTemporaryDir> KilledRunsFolder();
