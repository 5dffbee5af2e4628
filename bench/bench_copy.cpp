// Speed of the copy engine next to cp, on a 1 GB file and on folders of 2,000 and 10,000 files of
// 4 KB, in a folder under QM_BENCH_DIR (default /tmp). The engine syncs the copies' data to the
// disk before it puts them under their names, so cp is measured with a sync of its copies:
//   BM_Copy1GB         >= 0.8 x the speed of BM_CpSyncTool           (cp of the file, then sync of it)
//   BM_CopySmallFiles  >= 0.5 x the speed of BM_CpSmallFilesSyncTool (cp -r of the folder, then sync)
// The 1 GB copies run with the source in memory (cold:0) and read from the disk (cold:1).
// BM_CopySmallFiles runs the copy window's worker on the folder, as the program does (with the
// open-file limit raised as the program raises it). BM_CpTool
// is cp alone, for reference. Each copy is removed outside the timed region. Compare the ratios
// of one run (each process runs every benchmark in the same conditions), medians of several.
#include "app/files/dqFileProgressDir.h"
#include "app/files/dqFileProgressThread.h"
#include "platform/desktop/FileTransfer.h"
#include "platform/desktop/OpenFileLimit.h"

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
#include <fcntl.h>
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

void removeCopy(const QString &path)
{
    if (QFileInfo(path).isDir())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

// The copies of the big file that any benchmark leaves.
QStringList bigCopies()
{
    return {bigFile + QStringLiteral(".copy"), bigFile + QStringLiteral(".cp"), bigFile + QStringLiteral(".warm")};
}

// Drops the big file's pages from memory (they are clean, so no rights are needed), as for a file
// that was not read lately.
void evictBigFile()
{
    const int fd = ::open(QFile::encodeName(bigFile).constData(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// Times copy once per iteration. Every timed copy starts alike, whichever benchmark runs first:
// the big file's copies are removed (so a 1 GB copy never has to win its memory back from the
// page cache while the others reuse what the last copy freed), the disk settles, and a cold run
// finds the source on the disk only.
// whole, when given, checks the copy untimed.
void timeCopies(benchmark::State &state, const QString &target, const std::function<bool()> &copy, bool cold = false,
                const std::function<bool()> &whole = {})
{
    for (auto _ : state) {
        state.PauseTiming();
        removeCopy(target);
        for (const QString &big : bigCopies())
            QFile::remove(big);
        shell(QStringLiteral("sync -f %1").arg(shellQuote(QFileInfo(bigFile).absolutePath())));
        if (cold)
            evictBigFile();
        state.ResumeTiming();
        if (!copy()) {
            state.SkipWithError("the copy failed");
            break;
        }
        if (whole) {
            state.PauseTiming();
            const bool complete = whole();
            state.ResumeTiming();
            if (!complete) {
                state.SkipWithError("the copy is incomplete");
                break;
            }
        }
    }
    removeCopy(target);
}

void BM_Copy1GB(benchmark::State &state)
{
    const QString target = bigFile + QStringLiteral(".copy");
    // With a progress callback, as the copy window passes one.
    timeCopies(state, target, [&] {
        return FileTransfer::copyFile(bigFile, target, false, [](qint64, qint64) { return true; }).ok();
    }, state.range(0) != 0);
    state.SetBytesProcessed(state.iterations() * kBigSize);
}
BENCHMARK(BM_Copy1GB)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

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
    }, state.range(0) != 0);
    state.SetBytesProcessed(state.iterations() * kBigSize);
}
BENCHMARK(BM_CpSyncTool)->ArgName("cold")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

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
    return gone.wait(600000);
}

void BM_CopySmallFiles(benchmark::State &state)
{
    const int count = int(state.range(0));
    const QString target = smallFolder(count) + QStringLiteral(".copy");
    timeCopies(state, target, [&] { return copyFolderWithEngine(smallFolder(count), target); }, false,
               [&] { return QDir(target).count() == QDir(smallFolder(count)).count(); });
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
    // As the program does at start.
    OpenFileLimit::raise();
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir(qEnvironmentVariable("QM_BENCH_DIR", QDir::tempPath()) + QStringLiteral("/qm-bench-copy-XXXXXX"));
    workFolder = dir.path();
    bigFile = dir.filePath(QStringLiteral("big.bin"));
    // The first copy of 1 GB in a process is slow whoever makes it (the page cache gives up the
    // memory); this one is made for that, untimed, and the first timed copy removes it.
    bool made = dir.isValid() && makeBigFile(bigFile)
                && shell(QStringLiteral("cp %1 %1.warm").arg(shellQuote(bigFile)));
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
