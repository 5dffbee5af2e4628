// Speed of the report engine and the invoice. Figures to meet: an invoice of 10,000 periods shows
// its first preview page in < 1 s (query, rows, layout, first page painted) and exports to PDF in
// < 3 s; a 100,000-period report lays out in < 5 s with peak memory < 300 MB (counter PeakRSS_MB);
// layout time grows linearly with the rows (compare the BM_Layout sizes).
#include "bench/BenchDataFile.h"
#include "app/billing/qmbInvoiceReport.h"
#include "app/billing/qmbInvoiceRows.h"
#include "platform/report/ReportExport.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportPainter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

QTemporaryDir *workDir = nullptr;
QString invoiceFile;   // 10,000 periods of one customer's project, in 20 tasks

bool makeInvoiceFile(const QString &templatePath, const QString &path)
{
    return bench::copyTemplate(templatePath, path)
           && bench::runStatements(path, {
            "BEGIN",
            "INSERT INTO dbQmCompany (iCode, sCompanyName, sAddress1, sCity) VALUES (1, 'Company', '1 Main St', 'Town')",
            "INSERT INTO dbQmCustomers (iCode, sCustomerName, sAddress1, sCity) VALUES (1, 'Customer', '2 Side St', 'City')",
            "INSERT INTO dbQmProjects (iCode, sProjectName, sDescription, iLinkToCustomerCode) VALUES (1, 'Project', 'A project', 1)",
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
            "INSERT INTO dbQmTasks (iCode, iLinkToProjectCode, sTaskName, sDescription, iLinkToPriorityCode) "
            "SELECT i, 1, 'Task ' || i, 'What task ' || i || ' is about', 2 FROM n",
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
            "INSERT INTO dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime, fBilling, "
            "sDescription) SELECT i, 1, (i - 1) % 20 + 1, 46000 + i * 0.01, 46000 + i * 0.01 + ((i % 97) + 2) / 1440.0, "
            "65.0, CASE WHEN i % 10 = 0 THEN 'A longer note about the work of this period that wraps over more "
            "than one line of the description column' ELSE 'Work ' || i END FROM n",
            "COMMIT",
        });
}

ReportDocument invoiceDocument(const QSqlDatabase &db)
{
    const TInvoiceRowSource source(db);
    const ReportTable query = source.invoiceRows(1, std::nullopt);
    QSet<qint64> tasks;
    for (qint64 t = 1; t <= 20; ++t)
        tasks.insert(t);
    const ReportTable rows = InvoiceRows(query, tasks);
    TInvoiceFunctions functions;
    functions.company = source.company();
    functions.shipped = QDate(2026, 4, 1);
    functions.currencySymbol = QStringLiteral("$");
    return LayoutReport(InvoiceReport(rows, functions), rows);
}

void BM_InvoiceFirstPreviewPage(benchmark::State &state)
{
    bench::OpenFile file(invoiceFile);
    QImage page(850, 1100, QImage::Format_ARGB32_Premultiplied);
    int pages = 0;
    for (auto _ : state) {
        const ReportDocument doc = invoiceDocument(file.db);
        page.fill(Qt::white);
        QPainter painter(&page);
        PaintReportPage(painter, doc, 0, 100);
        pages = int(doc.pages.size());
    }
    state.counters["Pages"] = pages;
    state.counters["PeakRSS_MB"] = bench::peakRssMb();
}
BENCHMARK(BM_InvoiceFirstPreviewPage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InvoicePdfExport(benchmark::State &state)
{
    bench::OpenFile file(invoiceFile);
    const ReportDocument doc = invoiceDocument(file.db);
    const QString pdf = workDir->filePath(QStringLiteral("invoice.pdf"));
    for (auto _ : state) {
        if (!ExportReport(doc, ReportExportFormat::Pdf, pdf))
            state.SkipWithError("export failed");
    }
    state.counters["PDF_MB"] = QFileInfo(pdf).size() / 1048576.0;
}
BENCHMARK(BM_InvoicePdfExport)->Unit(benchmark::kMillisecond)->Iterations(3);

// A report of n periods in groups of 50 per task and 1,000 per project, laid out from rows.
void BM_Layout(benchmark::State &state)
{
    const int n = int(state.range(0));
    ReportTable rows({QStringLiteral("iCode_2"), QStringLiteral("iCode_1"), QStringLiteral("sProjectName"),
                      QStringLiteral("sTaskName"), QStringLiteral("sDescription"), QStringLiteral("sDescription_1"),
                      QStringLiteral("sDescription_2"), QStringLiteral("dtBeginTime"), QStringLiteral("dtEndTime"),
                      QStringLiteral("fBilling"), QStringLiteral("sCustomerName"), QStringLiteral("sCheck"),
                      QStringLiteral("fTotalBilling")});
    rows.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double begin = 46000 + i * 0.01;
        rows.appendRow({i / 1000, i / 50, QStringLiteral("Project %1").arg(i / 1000), QStringLiteral("Task %1").arg(i / 50),
                        i % 10 == 0 ? QStringLiteral("A longer note about the work of this period that wraps over "
                                                     "more than one line of the description column")
                                    : QStringLiteral("Work %1").arg(i),
                        QStringLiteral("Task description"), QStringLiteral("Project description"), begin,
                        begin + 0.05, 65.0, QStringLiteral("Customer"), true, qint64(650000)});
    }
    TInvoiceFunctions functions;
    functions.shipped = QDate(2026, 4, 1);
    functions.currencySymbol = QStringLiteral("$");
    const ReportTemplate report = InvoiceReport(rows, functions);
    int pages = 0;
    for (auto _ : state) {
        const ReportDocument doc = LayoutReport(report, rows);
        pages = int(doc.pages.size());
    }
    state.counters["Pages"] = pages;
    state.counters["PeakRSS_MB"] = bench::peakRssMb();
    state.SetComplexityN(n);
}
BENCHMARK(BM_Layout)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1)->Complexity();

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);   // fonts need the GUI side
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    workDir = &dir;
    invoiceFile = dir.filePath(QStringLiteral("invoice.qmz"));
    const QString templatePath = bench::templatePath();
    if (!makeInvoiceFile(templatePath, invoiceFile)) {
        std::fprintf(stderr, "cannot build the invoice data file from %s\n", qPrintable(templatePath));
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
