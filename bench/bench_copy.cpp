// Speed of the copy engine next to cp, on a 1 GB file and on folders of 2,000 and 10,000 files of
// 4 KB, in a folder under QM_BENCH_DIR (default /tmp). The engine syncs the copies' data to the
// disk before it puts them under their names, so cp is measured with a sync of its copies:
//   BM_Copy1GB         >= 0.8 x the speed of BM_CpSyncTool           (cp of the file, then sync of it)
//   BM_CopySmallFiles  >= 0.5 x the speed of BM_CpSmallFilesSyncTool (cp -r of the folder, then sync)
// BM_CopySmallFiles runs the copy window's worker on the folder, as the program does. BM_CpTool
// is cp alone, for reference. Each copy is removed outside the timed region.
#include "app/files/dqFileProgressDir.h"
#include "app/files/dqFileProgressThread.h"
#include "platform/desktop/FileTransfer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <unistd.h>

namespace {

constexpr qint64 kBigSize = qint64(1) << 30;
constexpr int kSmallSize = 4096;
constexpr int kSmallCounts[] = {2000, 10000};

QString bigFile;
QString workFolder;

QString smallFolder(int count)
{
    return workFolder + QStringLiteral("/small%1").arg(count);
}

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

bool makeSmallFiles(const QString &folder, int count)
{
    if (!QDir().mkpath(folder))
        return false;
    for (int i = 0; i < count; ++i) {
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

// The copy window's worker copying the folder into a new one, as a copy of a folder in the
// program runs.
bool copyFolderWithEngine(const QString &source, const QString &target)
{
    const QStringList list{source + QLatin1Char('|') + target + QStringLiteral("|FO_COPY")};
    qint64 bytes = 0, files = 0;
    CountOperationTotals(list, bytes, files);
    QPointer<TCopyFilesThread> worker = new TCopyFilesThread(QStringLiteral("Copy"), list, 99, bytes, files);
    QSignalSpy gone(worker.data(), &QObject::destroyed);
    worker->start();
    return gone.wait(600000) && QDir(target).count() == QDir(source).count();
}

void BM_CopySmallFiles(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString target = smallFolder(count) + QStringLiteral(".copy");
    timeCopies(state, target, [&] { return copyFolderWithEngine(smallFolder(count), target); });
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CopySmallFiles)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_CpSmallFilesSyncTool(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString target = smallFolder(count) + QStringLiteral(".cp");
    timeCopies(state, target, [&] {
        return shell(QStringLiteral("cp -r %1 %2 && sync").arg(shellQuote(smallFolder(count)), shellQuote(target)));
    });
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CpSmallFilesSyncTool)->Arg(2000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir(qEnvironmentVariable("QM_BENCH_DIR", QDir::tempPath()) + QStringLiteral("/qm-bench-copy-XXXXXX"));
    workFolder = dir.path();
    bigFile = dir.filePath(QStringLiteral("big.bin"));
    bool made = dir.isValid() && makeBigFile(bigFile);
    for (const int count : kSmallCounts)
        made = made && makeSmallFiles(smallFolder(count), count);
    if (!made) {
        std::fprintf(stderr, "could not build the test data under %s\n", qPrintable(dir.path()));
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
