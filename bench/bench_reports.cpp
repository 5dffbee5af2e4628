// Speed of the CSV export and the time reports on the large data file. Figures to meet: the CSV
// export of 1,000,000 periods in < 3 s with peak memory < 100 MB (counter PeakRSS_MB); the Total
// Times Listing of 100,000 periods (query and layout) in < 5 s.
#include "bench/BenchDataFile.h"
#include "app/billing/qmbFileExport.h"
#include "app/billing/qmbReportRows.h"
#include "app/billing/qmbReportTemplates.h"
#include "platform/report/ReportLayout.h"

#include <QApplication>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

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

// The first 100,000 periods of the file lie in its first 500 days.
void BM_TotalTimesListing(benchmark::State &state)
{
    bench::OpenFile file(dataFile);
    const TReportRowSource source(file.db);
    TReportFunctions functions;
    functions.from = QDateTime(QDate(2009, 7, 6), QTime(0, 0));
    functions.to = QDateTime(QDate(2010, 11, 18), QTime(0, 0));
    functions.printedAt = functions.to;
    int pages = 0, rows = 0;
    for (auto _ : state) {
        const ReportTable table = source.periodRows(std::nullopt, TReportRowSource::Range{40000.0, 40500.001});
        const ReportDocument doc = LayoutReport(PeriodsReport(table, functions), table);
        pages = int(doc.pages.size());
        rows = table.rowCount();
    }
    state.counters["Rows"] = rows;
    state.counters["Pages"] = pages;
    state.counters["PeakRSS_MB"] = bench::peakRssMb();
}
BENCHMARK(BM_TotalTimesListing)->Unit(benchmark::kMillisecond)->Iterations(1);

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
