// What recording costs while the main window is shown on a real display (xcb; a private Xvfb
// when no display is given) with a data file of 1,000,000 periods:
//   BM_IdleTick   the program's own event loop from one tick to the next, with the period running
//                 and nothing else happening: CPU of the whole process per second (CpuMsPerSec).
//                 Figure to meet: at most 1 ms per second.
//   BM_TickSteps  one tick driven by hand (tick, posted layouts, repaint) on the main thread, with
//                 the clock one second on each time (CpuUs per tick).
//   BM_FullRepaint  the whole window, 1600 x 1000, painted and handed to the display; each
//                 repaint waits for the one before to be done with (a frame is 16 ms).
#include "bench/BenchDataFile.h"
#include "common/ProductFolders.h"
#include "app/qmbMain.h"
#include "app/qmbMainFile.h"
#include "app/qmbMainRecording.h"
#include "app/data/QmRecorder.h"
#include "platform/desktop/XcbSocketRepaints.h"
#include "platform/sql/OleDate.h"
#include "platform/sql/ProgramClock.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>

namespace {

TQMMain *window = nullptr;
QDateTime clockNow;
bool clockMoved = false;

qint64 cpuNs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

qint64 threadCpuNs()
{
    return cpuNs(CLOCK_THREAD_CPUTIME_ID);
}

// One tick as the event loop runs it: the tick, the posted layout requests, then the repaint.
void tickAndRepaint()
{
    window->recorder().tick();
    QCoreApplication::sendPostedEvents();
    QEvent paint(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(window, &paint);
}

// An hour of seconds on a moved clock: the window shows what a recording that has run a while
// shows, with whatever it keeps from one second to the next in place; then the real clock again.
void runAnHour()
{
    QDateTime moved = ProgramClock::now();
    ProgramClock::setSource([&moved] { return moved; });
    for (int i = 0; i < 3600; ++i) {
        moved = moved.addSecs(1);
        tickAndRepaint();
    }
    ProgramClock::reset();
}

// Counts the paint events widgets get, by class and name.
class PaintCounter : public QObject
{
public:
    int total = 0;
    QMap<QString, int> byWidget;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            ++total;
            ++byWidget[QString::fromLatin1(o->metaObject()->className()) + QLatin1Char(' ') + o->objectName()];
        }
        return false;
    }
};

// The program's clock is the real one here: its timer ticks as it would for the user, after an
// hour of recording (QM_BENCH_COLD=1: the first seconds of a new recording instead). Measured
// from one tick to the next, inside the tick itself, so no timer of the benchmark's own wakes the
// program (a wakeup costs about as much as the tick). Also counts the paint events per second
// (PaintsPerSec); QM_BENCH_PAINTS=1 lists the widgets painted.
void BM_IdleTick(benchmark::State &state)
{
    ProgramClock::reset();
    if (!qEnvironmentVariableIntValue("QM_BENCH_COLD"))
        runAnHour();
    PaintCounter paints;
    qint64 cpu = 0, wallNs = 0, cpuAtTick = -1, wallAtTick = 0;
    QElapsedTimer wall;
    wall.start();
    QEventLoop *waiting = nullptr;
    const QMetaObject::Connection tick =
        QObject::connect(&window->recorder(), &QmRecorder::runningTimeChanged, [&] {
            const qint64 cpuNow = cpuNs(CLOCK_PROCESS_CPUTIME_ID), wallNow = wall.nsecsElapsed();
            if (cpuAtTick >= 0) {
                cpu += cpuNow - cpuAtTick;
                wallNs += wallNow - wallAtTick;
            }
            cpuAtTick = cpuNow;
            wallAtTick = wallNow;
            if (waiting)
                waiting->quit();
        });
    const auto untilTick = [&] {
        QEventLoop loop;
        waiting = &loop;
        loop.exec();
        waiting = nullptr;
    };
    untilTick();
    qApp->installEventFilter(&paints);
    for (auto _ : state)
        untilTick();
    qApp->removeEventFilter(&paints);
    QObject::disconnect(tick);
    state.counters["CpuMsPerSec"] = benchmark::Counter(double(cpu) / 1e6 / (double(wallNs) / 1e9));
    state.counters["PaintsPerSec"] = benchmark::Counter(double(paints.total) / (double(wallNs) / 1e9));
    if (qEnvironmentVariableIntValue("QM_BENCH_PAINTS"))
        for (auto it = paints.byWidget.cbegin(); it != paints.byWidget.cend(); ++it)
            std::fprintf(stderr, "painted %5d x %s\n", it.value(), qPrintable(it.key()));
}
BENCHMARK(BM_IdleTick)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// Each iteration is one second later than the one before, so every tick shows a new text. The
// event loop drains what is left (timers of earlier ticks) before the timed part.
void BM_TickSteps(benchmark::State &state)
{
    if (!clockMoved) {
        clockMoved = true;
        ProgramClock::setSource([] { return clockNow; });
    }
    qint64 cpuNs = 0;
    for (auto _ : state) {
        QCoreApplication::processEvents();
        clockNow = clockNow.addSecs(1);
        QElapsedTimer wall;
        const qint64 cpu0 = threadCpuNs();
        wall.start();
        tickAndRepaint();
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        cpuNs += threadCpuNs() - cpu0;
    }
    state.counters["CpuUs"] = benchmark::Counter(double(cpuNs) / 1000.0 / double(state.iterations()));
}
BENCHMARK(BM_TickSteps)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(500);

void BM_FullRepaint(benchmark::State &state)
{
    window->resize(1600, 1000);
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    PaintCounter paints;
    qApp->installEventFilter(&paints);
    for (auto _ : state)
        window->repaint();
    qApp->removeEventFilter(&paints);
    state.counters["Width"] = window->width();
    state.counters["Height"] = window->height();
    state.counters["PaintsPerRepaint"] = double(paints.total) / double(state.iterations());
}
BENCHMARK(BM_FullRepaint)->Unit(benchmark::kMillisecond)->Iterations(200)->UseRealTime();

// A private X server when none is given: its display number comes back on a pipe.
QProcess *startXvfb()
{
    auto *server = new QProcess;
    server->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server->start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                           QStringLiteral("0"), QStringLiteral("1600x1000x24"), QStringLiteral("-nolisten"),
                                           QStringLiteral("tcp")});
    QByteArray number;
    while (server->waitForReadyRead(10000)) {
        number += server->readAllStandardOutput();
        if (number.endsWith('\n'))
            break;
    }
    if (number.trimmed().isEmpty()) {
        delete server;
        return nullptr;
    }
    qputenv("DISPLAY", ":" + number.trimmed());
    return server;
}

} // namespace

int main(int argc, char **argv)
{
    // A real display: the one given, else a private Xvfb, ended on every way out.
    const auto endServer = [](QProcess *server) {
        server->terminate();
        server->waitForFinished();
        delete server;
    };
    std::unique_ptr<QProcess, decltype(endServer)> server(nullptr, endServer);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    if (qgetenv("QT_QPA_PLATFORM") == "xcb" && qEnvironmentVariableIsEmpty("DISPLAY")) {
        server.reset(startXvfb());
        if (!server) {
            std::fprintf(stderr, "no display and no Xvfb\n");
            return 1;
        }
    }
    QTemporaryDir dir;
    bench::useHomeIn(dir);
    XcbSocketRepaints socketRepaints;   // as the program starts
    QApplication app(argc, argv);
    socketRepaints.done();
    bench::QuietBoxes boxes;
    setMessageBoxPresenter(&boxes);
    EnsureProductFolders();
    const QString file = dir.filePath(QStringLiteral("tick.qmz"));
    // QM_BENCH_PERIODS: another size of file, to see that the cost does not grow with it.
    const int periods = qEnvironmentVariableIsSet("QM_BENCH_PERIODS") ? qEnvironmentVariableIntValue("QM_BENCH_PERIODS") : 1000000;
    if (!bench::generateLargeDataFile(bench::templatePath(), file, periods)) {
        std::fprintf(stderr, "could not make %s\n", qPrintable(file));
        return 1;
    }
    clockNow = ProgramClock::now();
    bench::switchOffWelcomeDialog();
    TQMMain w;
    window = &w;
    w.setCommandLinePath(QString());
    w.show();
    QCoreApplication::processEvents();
    w.files().OpenDatabase(file);
    w.recording().btnCStartClick();
    for (int i = 0; i < 10; ++i)   // the window settles: first layouts and paints
        QCoreApplication::processEvents();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    w.recording().btnCStopClick();
    ProgramClock::reset();
    setMessageBoxPresenter(nullptr);
    return 0;
}
