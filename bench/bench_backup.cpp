// Speed of backup and restore on a data file of about 100 MB, next to the system's zip tools.
// Figures to meet: BM_Backup within 1.25x of BM_ZipCommand (zip -6), BM_Restore within 1.25x of
// BM_UnzipCommand (unzip). Both of ours include what the dialogs do around the archive: the read
// lock on the data file, the check of the restored file, syncing to disk and the rename.
#include "bench/BenchDataFile.h"
#include "app/files/ZipArchive.h"
#include "app/files/gkxFileRestore2.h"
#include "platform/sql/DataFileCopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

QTemporaryDir *workDir = nullptr;
QString bigFile;

QString work(const QString &name)
{
    return workDir->filePath(name);
}

bool run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

bool backup()
{
    DataFileReadLock lock(bigFile);
    return lock.isLocked()
           && ZipWriter::writeSingleFile(work("ours.zip"), bigFile, QStringLiteral("large.qmz")).status
                  == ZipWriter::Status::Ok;
}

bool zipCommand()
{
    QFile::remove(work("zip.zip"));   // zip would update an existing archive
    return run(QStringLiteral("zip"), {QStringLiteral("-6"), QStringLiteral("-q"), QStringLiteral("-j"),
                                       work("zip.zip"), bigFile});
}

void BM_Backup(benchmark::State &state)
{
    for (auto _ : state) {
        if (!backup()) {
            state.SkipWithError("backup failed");
            break;
        }
    }
}

void BM_ZipCommand(benchmark::State &state)
{
    for (auto _ : state) {
        if (!zipCommand()) {
            state.SkipWithError("zip failed");
            break;
        }
    }
}

// The restores read the archives of the backups; run alone, they make them first.
void BM_Restore(benchmark::State &state)
{
    QDir().mkpath(work("ours"));
    if (!QFile::exists(work("ours.zip")) && !backup()) {
        state.SkipWithError("backup failed");
        return;
    }
    for (auto _ : state) {
        ZipReader reader;
        if (!reader.open(work("ours.zip"))) {
            state.SkipWithError("open failed");
            break;
        }
        const ZipReader::Check check = [](const QString &temp, QString *why) { return IsQuillmarkDataFile(temp, why); };
        if (reader.extract(reader.entries().constFirst(), work("ours"), check).status != ZipReader::ExtractStatus::Ok) {
            state.SkipWithError("restore failed");
            break;
        }
    }
}

void BM_UnzipCommand(benchmark::State &state)
{
    if (!QFile::exists(work("zip.zip")) && !zipCommand()) {
        state.SkipWithError("zip failed");
        return;
    }
    for (auto _ : state) {
        if (!run(QStringLiteral("unzip"), {QStringLiteral("-o"), QStringLiteral("-q"), work("zip.zip"),
                                           QStringLiteral("-d"), work("unzip")})) {
            state.SkipWithError("unzip failed");
            break;
        }
    }
}

BENCHMARK(BM_Backup)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ZipCommand)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_UnzipCommand)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Grows the large data file with period descriptions until it holds about 100 MB.
bool growTo100Mb(const QString &path)
{
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("grow"));
        db.setDatabaseName(path);
        ok = db.open();
        QSqlQuery q(db);
        int round = 0;
        while (ok && QFile(path).size() < 100 * 1048576 && round++ < 10)
            ok = q.exec(QStringLiteral("UPDATE dbQmPeriods SET sDescription = sDescription || "
                                       "'Call with the customer about invoice ' || iCode || '. ' "
                                       "WHERE iCode % 10 < %1").arg(round * 2));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("grow"));
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::QuietBoxes boxes;
    setMessageBoxPresenter(&boxes);

    QTemporaryDir dir(qEnvironmentVariable("QM_BENCH_DIR", QDir::tempPath()) + QStringLiteral("/qm-bench-XXXXXX"));
    workDir = &dir;
    bigFile = dir.filePath(QStringLiteral("large.qmz"));
    const QString templatePath = bench::templatePath();
    if (!bench::generateLargeDataFile(templatePath, bigFile) || !growTo100Mb(bigFile)) {
        std::fprintf(stderr, "cannot build the large data file from %s\n", qPrintable(templatePath));
        return 1;
    }
    std::fprintf(stderr, "data file: %.1f MB\n", QFile(bigFile).size() / 1048576.0);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    setMessageBoxPresenter(nullptr);
    return 0;
}
