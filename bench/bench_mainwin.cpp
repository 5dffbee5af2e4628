// Speed of the main window on a large data file: 1,000 projects, 20,000 tasks, 1,000,000 periods.
// Figures to meet: selecting another task shows its periods in under 100 ms; the window's memory
// stays under 200 MB (counter PeakRSS_MB); the running-time tick costs under 1 ms.
#include "bench/BenchDataFile.h"
#include "app/data/QmDatabase.h"
#include "common/klaCoreMsgDX.h"
#include "app/data/qmbCore.h"
#include "app/qmbMain.h"
#include "app/dialogs/qmbWelcomeModel.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

using bench::peakRssMb;

TQMMain *window = nullptr;

// Clicking between two tasks of one project: each click reloads and groups that task's periods.
void BM_SelectTask(benchmark::State &state)
{
    auto *tasks = window->findChild<QTableView *>(QStringLiteral("dgTask"));
    int row = 0;
    for (auto _ : state) {
        row = 1 - row;
        tasks->setCurrentIndex(tasks->model()->index(row, 0));
        QCoreApplication::processEvents();
    }
    state.counters["PeakRSS_MB"] = peakRssMb();
}
BENCHMARK(BM_SelectTask)->Unit(benchmark::kMillisecond)->Iterations(50);

// Clicking between two projects: the task list and then the period list follow.
void BM_SelectProject(benchmark::State &state)
{
    auto *projects = window->findChild<QTableView *>(QStringLiteral("dgProject"));
    int row = 0;
    for (auto _ : state) {
        row = row == 0 ? 500 : 0;
        projects->setCurrentIndex(projects->model()->index(row, 0));
        QCoreApplication::processEvents();
    }
    state.counters["PeakRSS_MB"] = peakRssMb();
}
BENCHMARK(BM_SelectProject)->Unit(benchmark::kMillisecond)->Iterations(50);

// One second of recording: the running-time texts of the label and the status bar.
void BM_Tick(benchmark::State &state)
{
    for (auto _ : state)
        window->tmPeriodTimer();
}
BENCHMARK(BM_Tick)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    qputenv("HOME", QFile::encodeName(dir.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral(".config"))));
    QDir().mkpath(dir.filePath(QStringLiteral(".config")));
    QApplication app(argc, argv);
    bench::QuietBoxes boxes;
    setMessageBoxPresenter(&boxes);
    EnsureProductFolders();
    const QString templatePath = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/qmz.qmd");
    const QString bigFile = dir.filePath(QStringLiteral("big.qmz"));
    if (!bench::generateLargeDataFile(templatePath, bigFile)) {
        std::fprintf(stderr, "could not generate %s from %s\n", qPrintable(bigFile), qPrintable(templatePath));
        return 1;
    }
    // No welcome dialog at the start: it would wait for an answer.
    TWelcomeModel welcome;
    welcome.setCbshowonstartup(false);
    welcome.savetofile();
    TQMMain w;
    window = &w;
    w.setCommandLinePath(QString());
    w.show();
    QCoreApplication::processEvents();
    w.OpenDatabase(bigFile);
    w.btnCStartClick();   // the tick needs a recording
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    w.btnCStopClick();
    setMessageBoxPresenter(nullptr);
    return 0;
}
