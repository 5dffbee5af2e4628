// Speed of the copy engine (FileTransfer::copyFile) next to cp, on a 1 GB file and on 10,000 files
// of 4 KB, in a folder under QM_BENCH_DIR (default /tmp). The engine syncs each copy's data to the
// disk before it puts it under its name, so cp is measured with a sync of its copies:
//   BM_Copy1GB         >= 0.8 x the speed of BM_CpSyncTool       (cp of the file, then sync of it)
//   BM_CopySmallFiles  >= 0.8 x the speed of BM_CpSyncSmallFiles (cp of the files, then sync -f)
// BM_CpTool is cp alone, for reference. Each copy is removed outside the timed region.
#include "platform/desktop/FileTransfer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>

namespace {

constexpr qint64 kBigSize = qint64(1) << 30;
constexpr int kSmallFiles = 10000;
constexpr int kSmallSize = 4096;

QString bigFile;
QString smallFolder;

QString shellQuote(const QString &s)
{
    return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QLatin1String("'\\''")) + QLatin1Char('\'');
}

bool shell(const QString &command)
{
    return std::system(command.toLocal8Bit().constData()) == 0;
}

bool makeBigFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(1 << 20, 0);
    for (int i = 0; i < block.size(); ++i)
        block[i] = char(i * 131);
    for (qint64 i = 0; i < kBigSize / block.size(); ++i)
        if (f.write(block) != block.size())
            return false;
    return f.flush() && ::fsync(f.handle()) == 0;
}

bool makeSmallFiles(const QString &folder)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 0; i < kSmallFiles; ++i) {
        QFile f(folder + QStringLiteral("/file%1.txt").arg(i));
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(kSmallSize, char('a' + i % 26))) != kSmallSize)
            return false;
    }
    return shell(QStringLiteral("sync -f %1").arg(shellQuote(folder)));
}

// Times copy once per iteration; what the previous one made is removed outside the timed region,
// and the disk settles there too.
void timeCopies(benchmark::State &state, const QString &target, const std::function<bool()> &copy)
{
    for (auto _ : state) {
        state.PauseTiming();
        if (QFileInfo(target).isDir())
            QDir(target).removeRecursively();
        else
            QFile::remove(target);
        shell(QStringLiteral("sync -f %1").arg(shellQuote(QFileInfo(bigFile).absolutePath())));
        state.ResumeTiming();
        if (!copy()) {
            state.SkipWithError("the copy failed");
            break;
        }
    }
    if (QFileInfo(target).isDir())
        QDir(target).removeRecursively();
    else
        QFile::remove(target);
}

void BM_Copy1GB(benchmark::State &state)
{
    const QString target = bigFile + QStringLiteral(".copy");
    // With a progress callback, as the copy window passes one.
    timeCopies(state, target, [&] {
        return FileTransfer::copyFile(bigFile, target, false, [](qint64, qint64) { return true; }).ok();
    });
    state.SetBytesProcessed(state.iterations() * kBigSize);
}
BENCHMARK(BM_Copy1GB)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_CpTool(benchmark::State &state)
{
    const QString target = bigFile + QStringLiteral(".cp");
    timeCopies(state, target, [&] { return shell(QStringLiteral("cp %1 %2").arg(shellQuote(bigFile), shellQuote(target))); });
    state.SetBytesProcessed(state.iterations() * kBigSize);
}
BENCHMARK(BM_CpTool)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_CpSyncTool(benchmark::State &state)
{
    const QString target = bigFile + QStringLiteral(".cp");
    timeCopies(state, target, [&] {
        return shell(QStringLiteral("cp %1 %2 && sync %2").arg(shellQuote(bigFile), shellQuote(target)));
    });
    state.SetBytesProcessed(state.iterations() * kBigSize);
}
BENCHMARK(BM_CpSyncTool)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_CopySmallFiles(benchmark::State &state)
{
    const QString target = smallFolder + QStringLiteral(".copy");
    timeCopies(state, target, [&] {
        if (!FileTransfer::makeFolder(target).ok())
            return false;
        for (int i = 0; i < kSmallFiles; ++i) {
            const QString name = QStringLiteral("/file%1.txt").arg(i);
            if (!FileTransfer::copyFile(smallFolder + name, target + name, false).ok())
                return false;
        }
        return true;
    });
    state.SetItemsProcessed(state.iterations() * kSmallFiles);
}
BENCHMARK(BM_CopySmallFiles)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_CpSyncSmallFiles(benchmark::State &state)
{
    const QString target = smallFolder + QStringLiteral(".cp");
    timeCopies(state, target, [&] {
        return shell(QStringLiteral("cp -r %1 %2 && sync -f %2").arg(shellQuote(smallFolder), shellQuote(target)));
    });
    state.SetItemsProcessed(state.iterations() * kSmallFiles);
}
BENCHMARK(BM_CpSyncSmallFiles)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir(qEnvironmentVariable("QM_BENCH_DIR", QDir::tempPath()) + QStringLiteral("/qm-bench-copy-XXXXXX"));
    bigFile = dir.filePath(QStringLiteral("big.bin"));
    smallFolder = dir.filePath(QStringLiteral("small"));
    if (!dir.isValid() || !makeBigFile(bigFile) || !makeSmallFiles(smallFolder)) {
        std::fprintf(stderr, "could not build the test data under %s\n", qPrintable(dir.path()));
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
