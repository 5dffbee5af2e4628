// What recording costs while the main window is shown on a real display (xcb; a private Xvfb
// when no display is given) with a data file of 1,000,000 periods:
//   BM_FloorTick  the floor: a bare window of the main window's size with one label whose text a
//                 one-second timer sets, in a process of its own on the same display, measured as
//                 BM_IdleTick measures.
//   BM_IdleTick   the program's own event loop from one tick to the next, with the period running
//                 and nothing else happening: CPU of the whole process per second (CpuMsPerSec),
//                 and its ratio to the floor measured in the same run (FloorRatio). Figure to
//                 meet: at most 1.2 times the floor.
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
#include <QLabel>
#include <QTime>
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
double floorCpuMsPerSec = 0;
constexpr int kTicks = 10;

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

// CPU of the whole process per second of wall time, from one shown tick to the next: measured
// inside the tick itself, so no timer of the benchmark's own wakes the process (a wakeup costs
// about as much as the tick).
class TickMeter
{
public:
    template <typename Sender, typename Signal>
    TickMeter(Sender *sender, Signal tick)
    {
        m_wall.start();
        m_tick = QObject::connect(sender, tick, [this] {
            const qint64 cpuNow = cpuNs(CLOCK_PROCESS_CPUTIME_ID), wallNow = m_wall.nsecsElapsed();
            if (m_cpuAtTick >= 0) {
                m_cpu += cpuNow - m_cpuAtTick;
                m_wallNs += wallNow - m_wallAtTick;
            }
            m_cpuAtTick = cpuNow;
            m_wallAtTick = wallNow;
            if (m_waiting)
                m_waiting->quit();
        });
    }
    ~TickMeter() { QObject::disconnect(m_tick); }

    void untilTick()
    {
        QEventLoop loop;
        m_waiting = &loop;
        loop.exec();
        m_waiting = nullptr;
    }
    double seconds() const { return double(m_wallNs) / 1e9; }
    double cpuMsPerSec() const { return double(m_cpu) / 1e6 / seconds(); }

private:
    QMetaObject::Connection m_tick;
    QElapsedTimer m_wall;
    QEventLoop *m_waiting = nullptr;
    qint64 m_cpu = 0, m_wallNs = 0, m_cpuAtTick = -1, m_wallAtTick = 0;
};

// The floor's own process: the least a window that shows a new second costs on this display.
int runFloor(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    auto *label = new QLabel(&window);
    label->setGeometry(10, 10, 300, 20);
    // As large as the program's window: Qt's X11 backing store hands a window of 64 KB or more to
    // the server through shared memory, a smaller one over the socket, and the two cost apart.
    const QStringList size = qEnvironmentVariable("QM_BENCH_FLOOR").split(QLatin1Char('x'));
    window.resize(size.value(0).toInt(), size.value(1).toInt());
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, label,
                     [label] { label->setText(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))); });
    window.show();
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents();
    // An hour of seconds first, as the program's figure is taken after one: every digit laid out
    // and drawn before the measured ticks.
    for (int secs = 0; secs < 3600; ++secs) {
        label->setText(QTime(0, 0).addSecs(secs).toString(QStringLiteral("HH:mm:ss")));
        label->repaint();
    }
    timer.start(1000);
    TickMeter meter(&timer, &QTimer::timeout);
    for (int i = 0; i <= kTicks; ++i)
        meter.untilTick();
    std::printf("floor %.4f\n", meter.cpuMsPerSec());
    return 0;
}

void BM_FloorTick(benchmark::State &state)
{
    for (auto _ : state) {
        QProcess floor;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QM_BENCH_FLOOR"),
                   QStringLiteral("%1x%2").arg(window->width()).arg(window->height()));
        floor.setProcessEnvironment(env);
        floor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        floor.start(QCoreApplication::applicationFilePath(), {});
        // The child's ticks are real seconds; the program's own timer goes on meanwhile.
        QEventLoop loop;
        QObject::connect(&floor, &QProcess::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray said = floor.readAllStandardOutput().trimmed();
        if (!said.startsWith("floor ")) {
            state.SkipWithError("the floor's process said nothing");
            return;
        }
        floorCpuMsPerSec = said.mid(6).toDouble();
    }
    state.counters["CpuMsPerSec"] = benchmark::Counter(floorCpuMsPerSec);
}
BENCHMARK(BM_FloorTick)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// The program's clock is the real one here: its timer ticks as it would for the user, after an
// hour of recording (QM_BENCH_COLD=1: the first seconds of a new recording instead), measured from
// one tick to the next. Also counts the paint events per second (PaintsPerSec); QM_BENCH_PAINTS=1
// lists the widgets painted. FloorRatio: CpuMsPerSec over the floor's, measured just before in the
// same run.
void BM_IdleTick(benchmark::State &state)
{
    ProgramClock::reset();
    if (!qEnvironmentVariableIntValue("QM_BENCH_COLD"))
        runAnHour();
    PaintCounter paints;
    TickMeter meter(&window->recorder(), &QmRecorder::runningTimeChanged);
    meter.untilTick();
    qApp->installEventFilter(&paints);
    for (auto _ : state)
        meter.untilTick();
    qApp->removeEventFilter(&paints);
    const double cpuMsPerSec = meter.cpuMsPerSec();
    state.counters["CpuMsPerSec"] = benchmark::Counter(cpuMsPerSec);
    if (floorCpuMsPerSec > 0)
        state.counters["FloorRatio"] = benchmark::Counter(cpuMsPerSec / floorCpuMsPerSec);
    state.counters["PaintsPerSec"] = benchmark::Counter(double(paints.total) / meter.seconds());
    if (qEnvironmentVariableIntValue("QM_BENCH_PAINTS"))
        for (auto it = paints.byWidget.cbegin(); it != paints.byWidget.cend(); ++it)
            std::fprintf(stderr, "painted %5d x %s\n", it.value(), qPrintable(it.key()));
}
BENCHMARK(BM_IdleTick)->Unit(benchmark::kMillisecond)->Iterations(kTicks)->UseRealTime();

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
    if (!qEnvironmentVariableIsEmpty("QM_BENCH_FLOOR"))
        return runFloor(argc, argv);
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
