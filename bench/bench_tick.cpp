// What one second of recording costs the main thread while the window is shown: the running-time
// tick, the layout it asks for and the repaint, as the event loop would run them.
// Figure to meet: BM_IdleTick at most 1 ms per tick.
#include "bench/BenchDataFile.h"
#include "common/ProductFolders.h"
#include "app/qmbMain.h"
#include "platform/sql/OleDate.h"
#include "platform/sql/ProgramClock.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>

namespace {

TQMMain *window = nullptr;
QDateTime clockNow;

qint64 threadCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Each iteration is one second later than the one before, so every tick shows a new text. The
// event loop drains what is left (timers of earlier ticks) before the timed part.
void BM_IdleTick(benchmark::State &state)
{
    qint64 cpuNs = 0;
    for (auto _ : state) {
        QCoreApplication::processEvents();
        clockNow = clockNow.addSecs(1);
        QElapsedTimer wall;
        const qint64 cpu0 = threadCpuNs();
        wall.start();
        window->tmPeriodTimer();
        // What the loop runs next: the posted layout requests, then the pending repaint.
        QCoreApplication::sendPostedEvents();
        QEvent paint(QEvent::UpdateRequest);
        QCoreApplication::sendEvent(window, &paint);
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        cpuNs += threadCpuNs() - cpu0;
    }
    state.counters["CpuUs"] = benchmark::Counter(double(cpuNs) / 1000.0 / double(state.iterations()));
}
BENCHMARK(BM_IdleTick)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

} // namespace

int main(int argc, char **argv)
{
    // Headless unless a display is asked for (QT_QPA_PLATFORM=xcb on a real or virtual screen).
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir dir;
    bench::useHomeIn(dir);
    QApplication app(argc, argv);
    bench::QuietBoxes boxes;
    setMessageBoxPresenter(&boxes);
    EnsureProductFolders();
    const QString file = dir.filePath(QStringLiteral("tick.qmz"));
    if (!bench::copyTemplate(bench::templatePath(), file)
        || !bench::runStatements(file, {
               "INSERT INTO dbQmProjects (iCode, sProjectName, bHide, dtWorkTime, iCodeA, bPayable, bTrack, bPaidup, "
               "iProgress) VALUES (1, 'Garden', 0, 0, 1, 1, 1, 0, 0)",
               "INSERT INTO dbQmTasks (iCode, iLinkToProjectCode, sTaskName, bHide, dtWorkTime, bPayable, bPaidup, "
               "bTrackOnly, iProgress, iLinkToPriorityCode) VALUES (1, 1, 'Hedges', 0, 0, 1, 0, 0, 0, 2)",
           })) {
        std::fprintf(stderr, "could not make %s\n", qPrintable(file));
        return 1;
    }
    clockNow = WallClock(QDate(2026, 3, 4), QTime(9, 0));
    ProgramClock::setSource([] { return clockNow; });
    bench::switchOffWelcomeDialog();
    TQMMain w;
    window = &w;
    w.setCommandLinePath(QString());
    w.show();
    QCoreApplication::processEvents();
    w.OpenDatabase(file);
    w.btnCStartClick();
    for (int i = 0; i < 10; ++i)   // the window settles: first layouts and paints
        QCoreApplication::processEvents();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    w.btnCStopClick();
    ProgramClock::reset();
    setMessageBoxPresenter(nullptr);
    return 0;
}
