// Speed of the report engine and the invoice. Figures to meet: an invoice of 10,000 periods shows
// its first preview page in < 1 s (query, rows, layout, first page painted), inside a file of
// 1,000,000 other periods within 1.3x of that, and exports to PDF in < 3 s; a 100,000-period report lays out in < 5 s with peak memory < 300 MB (counter PeakRSS_MB);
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
QString invoiceFile;   // 10,000 periods of one customer's project, in 20 tasks, and nothing else
QString templateFile;

// The invoice's customer, project, tasks and periods. Projects, tasks and periods already in the
// file keep their codes: the invoice's follow them from `project`, `firstTask` and `firstPeriod`.
struct InvoiceData
{
    qint64 project = 1;
    qint64 firstTask = 1;
    qint64 firstPeriod = 1;
    QList<qint64> tasks() const
    {
        QList<qint64> out;
        for (qint64 t = 0; t < 20; ++t)
            out << firstTask + t;
        return out;
    }
};

bool addInvoice(const QString &path, const InvoiceData &data)
{
    const QByteArray project = QByteArray::number(data.project);
    const QByteArray taskBase = QByteArray::number(data.firstTask - 1);
    const QByteArray periodBase = QByteArray::number(data.firstPeriod - 1);
    const QByteArray projects = "INSERT INTO dbQmProjects (iCode, sProjectName, sDescription, iLinkToCustomerCode) "
                                "VALUES (" + project + ", 'Project', 'A project', 1)";
    const QByteArray tasks = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20) "
                             "INSERT INTO dbQmTasks (iCode, iLinkToProjectCode, sTaskName, sDescription, iLinkToPriorityCode) "
                             "SELECT " + taskBase + " + i, " + project + ", 'Task ' || i, 'What task ' || i || ' is about', 2 FROM n";
    const QByteArray periods =
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10000) "
        "INSERT INTO dbQmPeriods (iCode, iLinkToProjectCode, iLinkToTaskCode, dtBeginTime, dtEndTime, fBilling, "
        "sDescription) SELECT " + periodBase + " + i, " + project + ", " + taskBase + " + (i - 1) % 20 + 1, "
        "46000 + i * 0.01, 46000 + i * 0.01 + ((i % 97) + 2) / 1440.0, "
        "65.0, CASE WHEN i % 10 = 0 THEN 'A longer note about the work of this period that wraps over more "
        "than one line of the description column' ELSE 'Work ' || i END FROM n";
    return bench::runStatements(path, {
        "BEGIN",
        "INSERT INTO dbQmCompany (iCode, sCompanyName, sAddress1, sCity) VALUES (1, 'Company', '1 Main St', 'Town')",
        "INSERT INTO dbQmCustomers (iCode, sCustomerName, sAddress1, sCity) VALUES (1, 'Customer', '2 Side St', 'City')",
        projects.constData(),
        tasks.constData(),
        periods.constData(),
        "COMMIT",
    });
}

// The invoice as the dialog builds it, for the customer's project with every task ticked.
ReportDocument invoiceDocument(const QSqlDatabase &db, const InvoiceData &data)
{
    const TInvoiceRowSource source(db);
    const QList<qint64> tasks = data.tasks();
    const ReportTable query = source.invoiceRows(1, std::nullopt, tasks);
    const ReportTable rows = InvoiceRows(query, QSet<qint64>(tasks.cbegin(), tasks.cend()));
    TInvoiceFunctions functions;
    functions.company = source.company();
    functions.shipped = QDate(2026, 4, 1);
    functions.locale = QLocale(QLocale::English, QLocale::UnitedStates);
    return LayoutReport(InvoiceReport(rows, functions), rows);
}

void firstPreviewPage(benchmark::State &state, const QString &path, const InvoiceData &data)
{
    bench::OpenFile file(path);
    QImage page(850, 1100, QImage::Format_ARGB32_Premultiplied);
    int pages = 0;
    for (auto _ : state) {
        const ReportDocument doc = invoiceDocument(file.db, data);
        page.fill(Qt::white);
        QPainter painter(&page);
        PaintReportPage(painter, doc, 0, 100);
        pages = int(doc.pages.size());
    }
    state.counters["Pages"] = pages;
    state.counters["PeakRSS_MB"] = bench::peakRssMb();
}

void BM_InvoiceFirstPreviewPage(benchmark::State &state)
{
    firstPreviewPage(state, invoiceFile, InvoiceData());
}
BENCHMARK(BM_InvoiceFirstPreviewPage)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same invoice inside the large file (1,000,000 other periods): it should cost about the same.
void BM_InvoiceFirstPreviewPage1M(benchmark::State &state)
{
    const InvoiceData data{1001, 20001, 1000001};
    static const QString bigFile = [&data] {
        const QString path = workDir->filePath(QStringLiteral("invoice-1m.qmz"));
        return bench::generateLargeDataFile(templateFile, path) && addInvoice(path, data) ? path : QString();
    }();
    if (bigFile.isEmpty()) {
        state.SkipWithError("cannot build the large invoice file");
        return;
    }
    firstPreviewPage(state, bigFile, data);
}
BENCHMARK(BM_InvoiceFirstPreviewPage1M)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_InvoicePdfExport(benchmark::State &state)
{
    bench::OpenFile file(invoiceFile);
    const ReportDocument doc = invoiceDocument(file.db, InvoiceData());
    const QString pdf = workDir->filePath(QStringLiteral("invoice.pdf"));
    for (auto _ : state) {
        if (!ExportReport(doc, ReportExportFormat::Pdf, pdf)) {
            state.SkipWithError("export failed");
            break;
        }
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
    functions.locale = QLocale(QLocale::English, QLocale::UnitedStates);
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
    templateFile = bench::templatePath();
    if (!bench::copyTemplate(templateFile, invoiceFile) || !addInvoice(invoiceFile, InvoiceData())) {
        std::fprintf(stderr, "cannot build the invoice data file from %s\n", qPrintable(templateFile));
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
