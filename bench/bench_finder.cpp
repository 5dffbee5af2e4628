// Speed of the Database Finder, next to the system tool it is measured against, on a generated
// tree of 200,000 files (QM_BENCH_TREE, default a folder under /tmp, built once and kept); the
// copy engine is measured by bench_copy:
//   BM_NameSearch   >= 0.5 x the speed of BM_FindTool  (find with the same pattern)
//   BM_TextSearch   >= 0.3 x the speed of BM_GrepTool  (grep -rlF)
//   BM_SearchWindow: counter MaxGap_ms, the longest time the finder's window went without
//                    handling its events during a search (to stay under 100 ms).
#include "bench/BenchDataFile.h"
#include "app/files/dqFileFind.h"
#include "app/files/dqFileFindWorker.h"
#include "common/klaCoreMsgDX.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

namespace {

QString treeRoot;

QString shellQuote(const QString &s)
{
    return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QLatin1String("'\\''")) + QLatin1Char('\'');
}

// 200 folders of 1,000 files; one file in 100 is a data file, one in 50 holds the needle.
bool makeTree(const QString &root)
{
    if (QFile::exists(root + QStringLiteral("/.complete")))
        return true;
    QDir(root).removeRecursively();
    const QByteArray filler(400, 'a');
    for (int d = 0; d < 200; ++d) {
        const QString folder = root + QStringLiteral("/d%1/sub").arg(d);
        if (!QDir().mkpath(folder))
            return false;
        for (int f = 0; f < 1000; ++f) {
            const QString ext = f % 100 == 0 ? QStringLiteral(".qmz") : QStringLiteral(".txt");
            QFile file(folder + QStringLiteral("/file%1%2").arg(f).arg(ext));
            if (!file.open(QIODevice::WriteOnly))
                return false;
            file.write(filler);
            file.write(f % 50 == 0 ? "quillneedle" : "nothing");
            file.write(filler);
        }
    }
    QFile done(root + QStringLiteral("/.complete"));
    return done.open(QIODevice::WriteOnly);
}

int walk(const FileSearchRequest &request)
{
    TFileSearchThread worker(request);
    int found = 0;
    QObject::connect(&worker, &TFileSearchThread::found, &worker,
                     [&found](const QList<FoundEntry> &entries) { found += int(entries.size()); });
    QEventLoop loop;
    QObject::connect(&worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker.start();
    loop.exec();
    QCoreApplication::processEvents();
    return found;
}

void runTool(benchmark::State &state, const QString &command)
{
    for (auto _ : state)
        if (std::system(command.toLocal8Bit().constData()) != 0) {
            state.SkipWithError("the tool failed");
            break;
        }
}

void BM_NameSearch(benchmark::State &state)
{
    FileSearchRequest r;
    r.startFolder = treeRoot;
    r.masks = SplitSearchMasks(QStringLiteral("*.qmz"));
    int found = 0;
    for (auto _ : state)
        found = walk(r);
    state.counters["Found"] = found;
}
BENCHMARK(BM_NameSearch)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_FindTool(benchmark::State &state)
{
    runTool(state, QStringLiteral("find %1 -iname '*.qmz*' > /dev/null").arg(shellQuote(treeRoot)));
}
BENCHMARK(BM_FindTool)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_TextSearch(benchmark::State &state)
{
    FileSearchRequest r;
    r.startFolder = treeRoot;
    r.masks = SplitSearchMasks(QStringLiteral("*"));
    r.criteria.findText = true;
    r.criteria.text = QStringLiteral("quillneedle");
    r.criteria.caseSensitive = state.range(0) != 0;
    int found = 0;
    for (auto _ : state)
        found = walk(r);
    state.counters["Found"] = found;
}
BENCHMARK(BM_TextSearch)->Arg(1)->Arg(0)->ArgName("caseSensitive")->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GrepTool(benchmark::State &state)
{
    runTool(state, QStringLiteral("grep -rlF quillneedle %1 > /dev/null").arg(shellQuote(treeRoot)));
}
BENCHMARK(BM_GrepTool)->Unit(benchmark::kMillisecond)->Iterations(3);

// A whole search in the window, timing the gaps between two turns of its event loop.
void BM_SearchWindow(benchmark::State &state)
{
    qint64 maxGap = 0;
    for (auto _ : state) {
        TdmqFileFind dialog({});
        dialog.show();
        dialog.edtSearchFor->setEditText(QStringLiteral("*.qmz"));
        dialog.edtPath->setEditText(treeRoot);
        QElapsedTimer sinceTick;
        QTimer tick;
        tick.setInterval(5);
        QObject::connect(&tick, &QTimer::timeout, [&] {
            maxGap = std::max(maxGap, sinceTick.restart());
        });
        dialog.btnSearch->click();
        sinceTick.start();
        tick.start();
        while (dialog.isSearching())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        tick.stop();
        maxGap = std::max(maxGap, sinceTick.elapsed());
        dialog.btnCancel->click();
    }
    state.counters["MaxGap_ms"] = double(maxGap);
}
BENCHMARK(BM_SearchWindow)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    bench::useHomeIn(home);
    QApplication app(argc, argv);
    bench::QuietBoxes boxes;
    setMessageBoxPresenter(&boxes);
    const QString base = qEnvironmentVariableIsEmpty("QM_BENCH_TREE")
                             ? QDir::tempPath() + QStringLiteral("/qm_bench_finder")
                             : qEnvironmentVariable("QM_BENCH_TREE");
    treeRoot = base + QStringLiteral("/tree");
    if (!makeTree(treeRoot)) {
        std::fprintf(stderr, "could not build the test data under %s\n", qPrintable(base));
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setMessageBoxPresenter(nullptr);
    return 0;
}
