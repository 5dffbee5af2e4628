// Speed of the main window on a large data file: 1,000 projects, 20,000 tasks, 1,000,000 periods
// (and project 999 with four tasks of 10,000 periods and one of 40,000).
// Figures to meet: selecting another task shows its periods in under 100 ms; the window's memory
// stays under 200 MB (counter PeakRSS_MB); the running-time tick costs under 1 ms; F3 then F4 under
// 12 ms; deleting or editing a period under 30 ms; deleting a task of 10,000 periods under 300 ms;
// showing a task of 40,000 periods under 80 ms. Each benchmark prepares what it changes before it
// starts or outside the timed part, so every iteration and repetition does the named work.
#include "bench/BenchDataFile.h"
#include "app/data/QmDatabase.h"
#include "common/klaCoreMsgDX.h"
#include "common/ProductFolders.h"
#include "app/qmbMain.h"
#include "app/qmbMainListCommands.h"
#include "app/qmbMainFile.h"
#include "app/qmbMainRecording.h"
#include "app/data/QmRecorder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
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
        window->recorder().tick();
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
        window->listCommands().btnCEditClick();
        QCoreApplication::processEvents();
    }
    if (refused)
        state.SkipWithError("the period dialog refused the edit");
}
BENCHMARK(BM_EditPeriod)->Unit(benchmark::kMillisecond)->Iterations(20);

// Runs one bound statement on the window's data file; false when it failed.
bool execute(const QString &sql, const QVariantList &params = {})
{
    QSqlQuery q(window->conn().database());
    if (!q.prepare(sql))
        return false;
    for (const QVariant &p : params)
        q.addBindValue(p);
    return q.exec();
}

qint64 count(const QString &sql, const QVariantList &params)
{
    QSqlQuery q(window->conn().database());
    q.prepare(sql);
    for (const QVariant &p : params)
        q.addBindValue(p);
    return q.exec() && q.next() ? q.value(0).toLongLong() : -1;
}

qint64 periodsOfTask(qint64 task)
{
    return count(QStringLiteral("SELECT COUNT(*) FROM dbQmPeriods WHERE iLinkToTaskCode = ?"), {task});
}

// Delete of the current period, the confirmation answered OK. Task 3 first gets one period more
// for every deletion to come, so no iteration finds nothing to delete.
void BM_DeletePeriod(benchmark::State &state)
{
    const qint64 before = periodsOfTask(3);
    const bool ready =
        execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                               "INSERT INTO dbQmPeriods (iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime, "
                               "bTrack, bPayable, bPaidup, fBilling, sDescription) "
                               "SELECT 1, 3, 50000 + i * 0.01, 50000 + i * 0.01 + 0.005, 0, 1, 0, 50.0, ' ' FROM n"),
                {qint64(state.max_iterations)})
        && selectByName("dgProject", QStringLiteral("Project 1")) && selectByName("dgTask", QStringLiteral("Task 2"))
        && selectByName("dgTask", QStringLiteral("Task 3"));
    if (!ready) {
        state.SkipWithError("could not give task 3 its periods");
        return;
    }
    for (auto _ : state) {
        window->listCommands().btnCDeleteClick();
        QCoreApplication::processEvents();
    }
    if (periodsOfTask(3) != before)
        state.SkipWithError("not every iteration deleted a period");
}
BENCHMARK(BM_DeletePeriod)->Unit(benchmark::kMillisecond)->Iterations(20);

// Showing a task of 40,000 periods after a task of 10,000.
void BM_SelectTask40k(benchmark::State &state)
{
    if (!selectByName("dgProject", QStringLiteral("Project 999"))) {
        state.SkipWithError("no project 999");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const bool ready = selectByName("dgTask", QStringLiteral("Task 30001"));
        state.ResumeTiming();
        if (!ready || !selectByName("dgTask", QStringLiteral("Task 30010"))) {
            state.SkipWithError("no task 30001 or 30010");
            break;
        }
    }
}
BENCHMARK(BM_SelectTask40k)->Unit(benchmark::kMillisecond)->Iterations(10);

// A new task of project 999 holding copies of task 30001's 10,000 periods, listed and current;
// its code, or 0 when it could not be made.
qint64 addTaskOf10kPeriods()
{
    const qint64 task = count(QStringLiteral("SELECT max(iCode) + 1 FROM dbQmTasks"), {});
    const bool made =
        task > 0
        && execute(QStringLiteral("INSERT INTO dbQmTasks (iCode, iLinkToProjectCode, sTaskName, bHide, dtWorkTime, "
                                  "bPayable, bPaidup, bTrackOnly, iProgress, iLinkToPriorityCode) "
                                  "VALUES (?, 999, ?, 0, 0, 1, 0, 0, 0, 2)"),
                   {task, QStringLiteral("Task %1").arg(task)})
        && execute(QStringLiteral("INSERT INTO dbQmPeriods (iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, "
                                  "dtEndTime, bTrack, bPayable, bPaidup, fBilling, sDescription) "
                                  "SELECT 999, ?, dtBeginTime, dtEndTime, bTrack, bPayable, bPaidup, fBilling, "
                                  "sDescription FROM dbQmPeriods WHERE iLinkToTaskCode = 30001"),
                   {task})
        // The task list is read again when its project is chosen again.
        && selectByName("dgProject", QStringLiteral("Project 1")) && selectByName("dgProject", QStringLiteral("Project 999"))
        && selectByName("dgTask", QStringLiteral("Task %1").arg(task));
    return made ? task : 0;
}

// Delete of a task with 10,000 periods, the confirmation answered OK. Each iteration deletes a task
// made for it beforehand (not timed).
void BM_DeleteTask10k(benchmark::State &state)
{
    QList<qint64> made;
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 task = addTaskOf10kPeriods();
        if (task == 0) {
            state.SkipWithError("could not make a task of 10,000 periods");
            break;
        }
        made << task;
        state.ResumeTiming();
        window->listCommands().btnTDelClick();
        QCoreApplication::processEvents();
    }
    for (qint64 task : made)
        if (periodsOfTask(task) != 0 || count(QStringLiteral("SELECT COUNT(*) FROM dbQmTasks WHERE iCode = ?"), {task}) != 0) {
            state.SkipWithError("a task was not deleted");
            break;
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
    w.files().OpenDatabase(bigFile);
    w.recording().btnCStartClick();   // the tick needs a recording
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    w.recording().btnCStopClick();
    setMessageBoxPresenter(nullptr);
    return 0;
}
