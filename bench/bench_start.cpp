// Start-up: exec of qmz to its first painted window, on an empty data file, as main-thread CPU
// (what the program reports under the logging category "qmz.start") and wall time.
#include "app/dialogs/qmbWelcomeModel.h"
#include "common/klaMutex.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

QString programFolder()
{
    // Resolved from the benchmark's own executable, not the working directory, so it needs the
    // QCoreApplication that main creates before the benchmarks run.
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/");
}

// Each iteration starts a fresh process, watches its merged output for the first-paint line, adds
// up the CPU figure printed there, and ends the process before the next one starts.
void BM_StartToFirstPaint(benchmark::State &state)
{
    static const QRegularExpression figure(QStringLiteral("first paint: ([0-9.]+) ms"));
    const QString empty = QDir::home().filePath(QStringLiteral("empty.qmz"));
    // QFile::copy never overwrites, so a file left by an earlier call would make the copy fail.
    QFile::remove(empty);
    // The copy takes on the permissions of its source, so owner write access is set explicitly in
    // case the source is read-only.
    if (!QFile::copy(programFolder() + QStringLiteral("qmz.qmd"), empty)
        || !QFile::setPermissions(empty, QFile::ReadOwner | QFile::WriteOwner)) {
        state.SkipWithError("no empty data file");
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Later rules win, so this one category stays on after all other debug output is silenced.
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("*.debug=false;qmz.start.debug=true"));
    double cpu = 0;
    for (auto _ : state) {
        QProcess qmz;
        qmz.setProcessEnvironment(env);
        qmz.setProcessChannelMode(QProcess::MergedChannels);
        QElapsedTimer wall;
        wall.start();
        qmz.start(programFolder() + QStringLiteral("qmz"), {empty});
        QRegularExpressionMatch m;
        // peek leaves the bytes buffered, so a line that arrives in two pieces still matches on a
        // later pass. The 20 s limit applies to each wait for output, not to the whole start.
        while (!(m = figure.match(QString::fromUtf8(qmz.peek(1 << 16)))).hasMatch()) {
            if (!qmz.waitForReadyRead(20000))
                break;
        }
        // Taken before the shutdown below, so the time to exit is not counted.
        state.SetIterationTime(double(wall.nsecsElapsed()) / 1e9);
        if (!m.hasMatch()) {
            state.SkipWithError("no first paint reported");
            qmz.kill();
            qmz.waitForFinished();
            return;
        }
        cpu += m.captured(1).toDouble();
        if (!RequestRunningInstanceExit(QStringLiteral("TQMMain")) || !qmz.waitForFinished(15000)) {
            qmz.kill();
            qmz.waitForFinished();
        }
    }
    // kAvgIterations divides the sum by the iteration count: 3000 ms over 20 runs shows as 150.
    state.counters["MainThreadCPU_ms"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_StartToFirstPaint)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    // A home of its own: fresh settings, no welcome dialog (it would wait for an answer), and the
    // runtime folder of the single-instance lock.
    QTemporaryDir home;
    const QByteArray h = QFile::encodeName(home.path());
    // Set before any path is looked up; the started program inherits these through
    // systemEnvironment().
    qputenv("HOME", h);
    qputenv("XDG_CONFIG_HOME", h + "/.config");
    qputenv("XDG_DATA_HOME", h + "/.local/share");
    qputenv("XDG_CACHE_HOME", h + "/.cache");
    QDir().mkpath(home.path() + QStringLiteral("/.runtime"));
    QFile::setPermissions(home.path() + QStringLiteral("/.runtime"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", h + "/.runtime");

    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QDir().mkpath(home.path() + QStringLiteral("/.config/Mintora"));
    TWelcomeModel welcome;
    welcome.setCbshowonstartup(false);
    if (!welcome.savetofile()) {
        std::fprintf(stderr, "cannot switch the welcome dialog off\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
