// Speed of the CSV export and the time reports on the large data file. Figures to meet: the CSV
// export of 1,000,000 periods in < 3 s with peak memory < 100 MB (counter PeakRSS_MB); the Total
// Times Listing of 100,000 periods (query and layout) in < 5 s; all time at 1,000,000 periods
// under 400 MB peak (counter PeakMB; run it alone, --benchmark_filter=All1M, as the peak is the
// process's); 3,000,000 periods run to completion.
#include "bench/BenchDataFile.h"
#include "app/billing/qmbFileExport.h"
#include "app/billing/qmbReportRows.h"
#include "app/billing/qmbReportTemplates.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPainter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cstdio>
#include <sys/resource.h>

namespace {

QTemporaryDir *workDir = nullptr;
QString dataFile;

void BM_CsvExportPeriods(benchmark::State &state)
{
    bench::OpenFile file(dataFile);
    const QString csv = workDir->filePath(QStringLiteral("periods.csv"));
    for (auto _ : state) {
        QString error;
        if (!ExportTableToCsv(file.db, QStringLiteral("dbQmPeriods"), csv, &error)) {
            state.SkipWithError(qPrintable(error));
            break;
        }
    }
    state.counters["CSV_MB"] = QFileInfo(csv).size() / 1048576.0;
    state.counters["PeakRSS_MB"] = bench::peakRssMb();
}
BENCHMARK(BM_CsvExportPeriods)->Unit(benchmark::kMillisecond)->Iterations(3);

// The range the Total Times Listing prints, from the file's first day.
TReportFunctions listingFunctions(const QDate &to)
{
    TReportFunctions functions;
    functions.range = WholeDaysRange(QDate(2009, 7, 6), to);
    functions.printedAt = QDateTime(to, QTime(0, 0));
    return functions;
}

// The first 100,000 periods of the file lie in its first 500 days.
void BM_TotalTimesListing(benchmark::State &state)
{
    bench::OpenFile file(dataFile);
    const TReportRowSource source(file.db);
    const TReportFunctions functions = listingFunctions(QDate(2010, 11, 18));
    int pages = 0, rows = 0;
    qint64 queryMs = 0, layoutMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        const ReportTable table = source.periodRows(std::nullopt, TReportRowSource::Range{40000.0, 40500.001});
        queryMs = clock.restart();
        const ReportDocument doc = LayoutReport(PeriodsReport(table, functions), table);
        pages = int(doc.pages.size());
        layoutMs = clock.elapsed();
        rows = table.rowCount();
    }
    state.counters["QueryMs"] = double(queryMs);
    state.counters["LayoutMs"] = double(layoutMs);
    state.counters["Rows"] = rows;
    state.counters["Pages"] = pages;
    state.counters["PeakRSS_MB"] = bench::peakRssMb();
}
BENCHMARK(BM_TotalTimesListing)->Unit(benchmark::kMillisecond)->Iterations(1);

double peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;   // kilobytes on Linux
}

// The Total Times Listing of every period of a file (no range): query, layout, and its first
// and last pages painted as the preview shows them.
void totalTimesListingAll(benchmark::State &state, const QString &path)
{
    bench::OpenFile file(path);
    const TReportRowSource source(file.db);
    const TReportFunctions functions = listingFunctions(QDate(2026, 1, 1));
    QImage image(850, 1100, QImage::Format_ARGB32_Premultiplied);
    int pages = 0, rows = 0;
    for (auto _ : state) {
        const ReportTable table = source.periodRows(std::nullopt, std::nullopt);
        const ReportDocument doc = LayoutReport(PeriodsReport(table, functions), table);
        pages = int(doc.pages.size());
        rows = table.rowCount();
        for (int page : {0, pages - 1}) {
            image.fill(Qt::white);
            QPainter painter(&image);
            PaintReportPage(painter, doc, page, 100);
        }
    }
    state.counters["Rows"] = rows;
    state.counters["Pages"] = pages;
    state.counters["PeakMB"] = peakMb();
}

void BM_TotalTimesListingAll1M(benchmark::State &state)
{
    totalTimesListingAll(state, dataFile);
}
BENCHMARK(BM_TotalTimesListingAll1M)->Unit(benchmark::kMillisecond)->Iterations(1);

// The large file with 2,000,000 periods more, in the same pattern.
void BM_TotalTimesListingAll3M(benchmark::State &state)
{
    const QString path = workDir->filePath(QStringLiteral("large3m.qmz"));
    if (!QFile::exists(path)
        && !(QFile::copy(dataFile, path)
             && bench::runStatements(path, {
                    "PRAGMA synchronous = OFF",
                    "WITH RECURSIVE n(i) AS (SELECT 1000001 UNION ALL SELECT i + 1 FROM n WHERE i < 3000000) "
                    "INSERT INTO dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime, "
                    "bTrack, bPayable, bPaidup, fBilling, sDescription) SELECT i, ((i - 1) % 20000) / 20 + 1, "
                    "(i - 1) % 20000 + 1, 40000 + i * 0.005, 40000 + i * 0.005 + ((i % 97) + 2) / 1440.0, 0, 1, 0, "
                    "50.0, ' ' FROM n",
                }))) {
        state.SkipWithError("cannot build the 3M data file");
        return;
    }
    totalTimesListingAll(state, path);
}
BENCHMARK(BM_TotalTimesListingAll3M)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);   // fonts need the GUI side
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    workDir = &dir;
    dataFile = dir.filePath(QStringLiteral("large.qmz"));
    const QString templatePath = bench::templatePath();
    if (!bench::generateLargeDataFile(templatePath, dataFile)) {
        std::fprintf(stderr, "cannot build the large data file from %s\n", qPrintable(templatePath));
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
