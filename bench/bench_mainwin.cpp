// Speed of the main window on a large data file: 1,000 projects, 20,000 tasks, 1,000,000 periods
// (and project 999 with four tasks of 10,000 periods and one of 40,000).
// Figures to meet: selecting another task shows its periods in under 100 ms; the window's memory
// stays under 200 MB (counter PeakRSS_MB); the running-time tick costs under 1 ms; F3 then F4 under
// 12 ms; deleting or editing a period under 30 ms; deleting a task of 10,000 periods under 300 ms;
// showing a task of 40,000 periods under 80 ms.
#include "bench/BenchDataFile.h"
#include "app/data/QmDatabase.h"
#include "common/klaCoreMsgDX.h"
#include "app/data/qmbCore.h"
#include "app/qmbMain.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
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

QTableView *grid(const char *name)
{
    return window->findChild<QTableView *>(QLatin1String(name));
}

// Makes the row of this name current in a project or task grid; false when it is not listed.
bool selectByName(const char *gridName, const QString &name)
{
    QTableView *view = grid(gridName);
    for (int row = 0; row < view->model()->rowCount(); ++row) {
        if (view->model()->index(row, 0).data().toString() == name) {
            view->setCurrentIndex(view->model()->index(row, 0));
            QCoreApplication::processEvents();
            return true;
        }
    }
    return false;
}

// F3 then F4 through the window's keys, until the lists show the result.
void BM_GuiStartStop(benchmark::State &state)
{
    for (auto _ : state) {
        QTest::keyClick(window, Qt::Key_F3);
        QCoreApplication::processEvents();
        QTest::keyClick(window, Qt::Key_F4);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_GuiStartStop)->Unit(benchmark::kMillisecond)->Iterations(50);

// Edit of the current period with the period dialog answered OK.
void BM_EditPeriod(benchmark::State &state)
{
    if (!selectByName("dgProject", QStringLiteral("Project 1")) || !selectByName("dgTask", QStringLiteral("Task 2")))
        state.SkipWithError("no task 2 in project 1");
    bool refused = false;
    for (auto _ : state) {
        QTimer::singleShot(0, [&refused] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (auto *ok = dialog->findChild<QAbstractButton *>(QStringLiteral("btnOK")))
                ok->click();
            // A refused edit would leave the dialog waiting.
            if (dialog->isVisible()) {
                refused = true;
                dialog->reject();
            }
        });
        window->btnCEditClick();
        QCoreApplication::processEvents();
    }
    if (refused)
        state.SkipWithError("the period dialog refused the edit");
}
BENCHMARK(BM_EditPeriod)->Unit(benchmark::kMillisecond)->Iterations(20);

// Delete of the current period, the confirmation answered OK.
void BM_DeletePeriod(benchmark::State &state)
{
    if (!selectByName("dgTask", QStringLiteral("Task 3")))
        state.SkipWithError("no task 3 in project 1");
    for (auto _ : state) {
        window->btnCDeleteClick();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_DeletePeriod)->Unit(benchmark::kMillisecond)->Iterations(20);

// Showing a task of 40,000 periods after a task of 10,000.
void BM_SelectTask40k(benchmark::State &state)
{
    if (!selectByName("dgProject", QStringLiteral("Project 999")))
        state.SkipWithError("no project 999");
    for (auto _ : state) {
        state.PauseTiming();
        selectByName("dgTask", QStringLiteral("Task 30001"));
        state.ResumeTiming();
        if (!selectByName("dgTask", QStringLiteral("Task 30010")))
            state.SkipWithError("no task 30010");
    }
}
BENCHMARK(BM_SelectTask40k)->Unit(benchmark::kMillisecond)->Iterations(10);

// Delete of a task with 10,000 periods, the confirmation answered OK.
void BM_DeleteTask10k(benchmark::State &state)
{
    if (!selectByName("dgProject", QStringLiteral("Project 999")))
        state.SkipWithError("no project 999");
    int task = 30000;
    for (auto _ : state) {
        state.PauseTiming();
        if (!selectByName("dgTask", QStringLiteral("Task %1").arg(++task)))
            state.SkipWithError("no task of 10,000 periods left");
        state.ResumeTiming();
        window->btnTDelClick();
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_DeleteTask10k)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    bench::useHomeIn(dir);
    QApplication app(argc, argv);
    bench::QuietBoxes boxes;
    setMessageBoxPresenter(&boxes);
    EnsureProductFolders();
    const QString templatePath = bench::templatePath();
    const QString bigFile = dir.filePath(QStringLiteral("big.qmz"));
    if (!bench::generateLargeDataFile(templatePath, bigFile) || !bench::addLongTasks(bigFile)) {
        std::fprintf(stderr, "could not generate %s from %s\n", qPrintable(bigFile), qPrintable(templatePath));
        return 1;
    }
    bench::switchOffWelcomeDialog();
    TQMMain w;
    window = &w;
    w.setCommandLinePath(QString());
    w.show();
    QApplication::setActiveWindow(&w);   // the window's keys work in the active window only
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
