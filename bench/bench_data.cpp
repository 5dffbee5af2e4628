// Speed of the data file at a large size: 1,000 projects, 20,000 tasks, 1,000,000 periods.
// Figures to meet: open < 1.5 s; the open with its check (BM_OpenDatabase1M) at most 1.15x the
// slower of the open without it and the check alone, at 1M and 3M periods; ReCalcWorkTime within 2x of one GROUP BY pass over the periods;
// Start and Stop < 50 ms each; peak memory while open < 150 MB (counter PeakRSS_MB).
#include "bench/BenchDataFile.h"
#include "app/data/DataFileCheck.h"
#include "app/data/QmDatabase.h"
#include "platform/sql/SqlExec.h"
#include "common/klaCoreMsgDX.h"

#include <QCoreApplication>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <malloc.h>

namespace {

using bench::peakRssMb;

QTemporaryDir *workDir = nullptr;
QString bigFile;
QmDatabase *db = nullptr;

void BM_OpenDatabase(benchmark::State &state)
{
    QmDatabase fresh;
    fresh.setSettingsPath(workDir->filePath(QStringLiteral("qmz.ini")));
    fresh.setMinPeriod(1);   // the purge runs (and finds nothing to delete)
    for (auto _ : state) {
        if (fresh.openDatabase(bigFile) != QmDatabase::OpenResult::Opened) {
            state.SkipWithError("open failed");
            break;
        }
    }
    state.counters["PeakRSS_MB"] = peakRssMb();
}
BENCHMARK(BM_OpenDatabase)->Unit(benchmark::kMillisecond)->Iterations(5);

// The damage check every open runs (part of BM_OpenDatabase's time).
void BM_QuickCheck(benchmark::State &state)
{
    for (auto _ : state) {
        if (!DataFileDamage(db->database()).isEmpty())
            state.SkipWithError("the large file reads as damaged");
    }
}
BENCHMARK(BM_QuickCheck)->Unit(benchmark::kMillisecond)->Iterations(5);

// The file of periods periods (1,000,000 is the shared one), made on first use and opened once
// untimed, like the shared one: the first open of a new file writes what every later open finds
// in place (its totals, the speed indexes), which is no part of an open's usual cost.
QString fileWith(int periods)
{
    if (periods == 1000000)
        return bigFile;
    const QString path = workDir->filePath(QStringLiteral("large%1.qmz").arg(periods));
    if (QFile::exists(path))
        return path;
    if (!bench::generateLargeDataFile(bench::templatePath(), path, periods))
        return {};
    QmDatabase first;
    first.setSettingsPath(workDir->filePath(QStringLiteral("qmz.ini")));
    return first.openDatabase(path) == QmDatabase::OpenResult::Opened ? path : QString();
}

// Every timed open or check starts with the heap as a program starting up has it: the memory
// earlier runs freed goes back to the system. Otherwise whichever benchmark runs first pays for
// growing the heap (tens of thousands of page faults at 1M periods) and the later ones get it free.
void startAlike(benchmark::State &state)
{
    state.PauseTiming();
    malloc_trim(0);
    state.ResumeTiming();
}

// The open as the program runs it, with its damage check beside it (Arg: periods), and the open
// without the check: with the check it should cost about what the slower half alone costs.
void openTimed(benchmark::State &state, bool withCheck)
{
    const QString path = fileWith(int(state.range(0)));
    QmDatabase fresh;
    fresh.setSettingsPath(workDir->filePath(QStringLiteral("qmz.ini")));
    fresh.setDamageCheck(withCheck);
    for (auto _ : state) {
        startAlike(state);
        if (path.isEmpty() || fresh.openDatabase(path) != QmDatabase::OpenResult::Opened) {
            state.SkipWithError("open failed");
            break;
        }
        state.PauseTiming();
        fresh.closeConnection();
        state.ResumeTiming();
    }
}

void BM_OpenDatabase1M(benchmark::State &state)
{
    openTimed(state, true);
}
BENCHMARK(BM_OpenDatabase1M)->Arg(1000000)->Arg(3000000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenWithoutCheck1M(benchmark::State &state)
{
    openTimed(state, false);
}
BENCHMARK(BM_OpenWithoutCheck1M)->Arg(1000000)->Arg(3000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The check alone, on a connection of its own as the open runs it.
void BM_DataFileCheck1M(benchmark::State &state)
{
    const QString path = fileWith(int(state.range(0)));
    for (auto _ : state) {
        startAlike(state);
        if (path.isEmpty() || !DataFileDamage(path).isEmpty())
            state.SkipWithError("the large file reads as damaged");
    }
}
BENCHMARK(BM_DataFileCheck1M)->Arg(1000000)->Arg(3000000)->Unit(benchmark::kMillisecond)->Iterations(3);

// The yardstick: one GROUP BY pass summing the finished periods per task.
void BM_GroupByPass(benchmark::State &state)
{
    for (auto _ : state) {
        QSqlQuery q = sqlExec(db->database(),
            QStringLiteral("SELECT iLinkToTaskCode, sum(abs(dtEndTime - dtBeginTime)) FROM dbQmPeriods "
                           "WHERE dtEndTime IS NOT NULL GROUP BY iLinkToTaskCode"));
        int rows = 0;
        while (q.next())
            ++rows;
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_GroupByPass)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReCalcWorkTime(benchmark::State &state)
{
    for (auto _ : state)
        db->reCalcWorkTime();
}
BENCHMARK(BM_ReCalcWorkTime)->Unit(benchmark::kMillisecond)->Iterations(5);

// Every total has to be written (as after a restore of an old file).
void BM_ReCalcWorkTimeAllChanged(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        sqlExec(db->database(), QStringLiteral("UPDATE dbQmTasks SET dtWorkTime = 0"));
        sqlExec(db->database(), QStringLiteral("UPDATE dbQmProjects SET dtWorkTime = 0"));
        state.ResumeTiming();
        db->reCalcWorkTime();
    }
}
BENCHMARK(BM_ReCalcWorkTimeAllChanged)->Unit(benchmark::kMillisecond)->Iterations(5);

// Start while the previous recording still runs: ends it, totals, adds the new period.
void BM_Start(benchmark::State &state)
{
    qint64 task = 1;
    for (auto _ : state) {
        task = task % 20000 + 7;
        if (!db->startRecording((task - 1) / 20 + 1, task, Currency::fromDouble(50))) {
            state.SkipWithError("start failed");
            break;
        }
    }
    db->stopRecording();
}
BENCHMARK(BM_Start)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_Stop(benchmark::State &state)
{
    qint64 task = 3;
    for (auto _ : state) {
        state.PauseTiming();
        task = task % 20000 + 11;
        if (!db->startRecording((task - 1) / 20 + 1, task, Currency::fromDouble(50))) {
            state.SkipWithError("start failed");
            break;
        }
        state.ResumeTiming();
        if (!db->stopRecording()) {
            state.SkipWithError("stop failed");
            break;
        }
    }
    state.counters["PeakRSS_MB"] = peakRssMb();
}
BENCHMARK(BM_Stop)->Unit(benchmark::kMillisecond)->Iterations(50);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::QuietBoxes boxes;
    setMessageBoxPresenter(&boxes);

    QTemporaryDir dir;
    workDir = &dir;
    bigFile = dir.filePath(QStringLiteral("large.qmz"));
    const QString templatePath = bench::templatePath();
    if (!bench::generateLargeDataFile(templatePath, bigFile)) {
        std::fprintf(stderr, "cannot build the large data file from %s\n", qPrintable(templatePath));
        return 1;
    }
    std::fprintf(stderr, "data file: %.1f MB, peak memory after generating: %.1f MB\n",
                 QFile(bigFile).size() / 1048576.0, peakRssMb());

    QmDatabase shared;
    shared.setSettingsPath(dir.filePath(QStringLiteral("qmz.ini")));
    db = &shared;
    if (shared.openDatabase(bigFile) != QmDatabase::OpenResult::Opened)
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setMessageBoxPresenter(nullptr);
    return 0;
}
