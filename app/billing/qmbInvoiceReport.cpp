#include "app/billing/qmbInvoiceReport.h"

#include "app/billing/ReportBands.h"
#include "app/billing/qmbInvoiceText.h"

namespace {

const QString kMasterDateFormat = QStringLiteral("mm/dd ddd, hh:nn:ss am/pm");

// Left edges of the period columns, in points from the body's left edge. Description starts at
// the edge and Total Billing runs to the right margin; the headings, the period lines and the
// group totals all stand on these edges so the figures line up under their headings.
constexpr double kBeginColumn = 150;
constexpr double kEndColumn = 255;
constexpr double kWorkColumn = 360;
constexpr double kRateColumn = 425;
constexpr double kTotalColumn = 485;
// Room left between the description (or a total's label) and the next column.
constexpr double kColumnGap = 4;
// Top of the column headings in the task header, below the task's name and description.
constexpr double kHeadingTop = 38;

// The rectangle of the column from left to right, top down by height.
QRectF columnRect(double left, double right, double top, double height)
{
    return {left, top, right - left, height};
}

TAddress addressOf(const std::function<QString(const char *)> &field)
{
    TAddress a;
    a.sAddress1 = field("sAddress1");
    a.sAddress2 = field("sAddress2");
    a.sCity = field("sCity");
    a.sState = field("sState");
    a.sZIP = field("sZIP");
    a.sTel1 = field("sTel1");
    a.sTel2 = field("sTel2");
    a.sFax1 = field("sFax1");
    a.sFax2 = field("sFax2");
    a.sEmail = field("sEmail");
    a.sWebsite = field("sWebsite");
    return a;
}

qint64 durationMs(const ReportContext &c, int begin, int end)
{
    const QVariant e = c.field(end);
    if (e.isNull())
        return 0;
    return PeriodDurationMs(c.field(begin).toDouble(), e.toDouble());
}

// Working time as TimeToHours prints it; a spreadsheet gets the length in days.
ReportCell workTime(qint64 ms)
{
    const QString text = TimeToHours(QVariantList{ms / 86400000.0});
    return ms < 0 ? ReportCell(text) : ReportCell(text, ms / 86400000.0, ReportItem::Duration);
}

// The text follows the user's locale; a spreadsheet gets the number behind it.
ReportCell money(Currency value, const QLocale &locale)
{
    return ReportCell(InvoiceMoneyText(value, locale), double(value.units()) / 10000.0, ReportItem::Money);
}

} // namespace

ReportTable InvoiceRows(const ReportTable &query, const QSet<qint64> &tickedTasks)
{
    QStringList columns = query.columns();
    columns << QStringLiteral("sCheck") << QStringLiteral("fTotalBilling");
    ReportTable rows(columns);
    const int task = query.columnIndex(QStringLiteral("iLinkToTaskCode"));
    const int rate = query.columnIndex(QStringLiteral("fBilling"));
    const int begin = query.columnIndex(QStringLiteral("dtBeginTime"));
    const int end = query.columnIndex(QStringLiteral("dtEndTime"));
    const int width = int(query.columns().size());
    for (int r = 0; r < query.rowCount(); ++r) {
        if (!tickedTasks.contains(query.value(r, task).toLongLong()))
            continue;
        QVector<QVariant> cells(width + 2);
        for (int c = 0; c < width; ++c)
            cells[c] = query.value(r, c);
        const qint64 ms = query.value(r, end).isNull()
                              ? 0
                              : PeriodDurationMs(query.value(r, begin).toDouble(), query.value(r, end).toDouble());
        cells[width] = true;
        cells[width + 1] = InvoiceAmount(Currency::fromDouble(query.value(r, rate).toDouble()), ms).units();
        rows.appendRow(std::move(cells));
    }
    return rows;
}

QString COADDR(const QVariantMap &company)
{
    return AddressBlock(addressOf([&](const char *name) { return company.value(QLatin1String(name)).toString(); }));
}

QString CUADDR(const ReportContext &row)
{
    return AddressBlock(addressOf([&](const char *name) { return row.field(QLatin1String(name)).toString(); }));
}

ReportTemplate InvoiceReport(const ReportTable &rows, const TInvoiceFunctions &functions)
{
    ReportTemplate r;
    r.title = QStringLiteral("Invoice");
    r.exportInfo.pdfAuthor = QStringLiteral("Brix");
    r.exportInfo.pdfSubject = QStringLiteral("Quillmark Report");
    r.exportInfo.csvSeparator = QLatin1Char(';');
    r.exportInfo.moneyLocale = functions.locale;
    const double w = r.bodyWidth();
    const QLocale locale = functions.locale;
    auto column = [&rows](const char *name) { return rows.columnIndex(QLatin1String(name)); };
    const int begin = column("dtBeginTime");
    const int end = column("dtEndTime");
    const int total = column("fTotalBilling");
    const int rate = column("fBilling");
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;

    const int timeSum = r.addSum([begin, end](const ReportContext &c) { return durationMs(c, begin, end); });
    const int moneySum = r.addSum([total](const ReportContext &c) { return c.field(total).toLongLong(); });

    // Every page: the title at the left, page number and invoice date at the right.
    r.pageHeader.height = 44;
    r.pageHeader.addText({0, 0, 260, 30}, QStringLiteral("INVOICE"), BandFont(22, true));
    r.pageHeader.addText({w - 220, 2, 220, 14}, QStringLiteral("Page: [Page#]/[TotalPages#]"), BandFont(10), right)
        .pageFields = true;
    const QString date = QStringLiteral("Date: ") + ShortDateText(functions.shipped);
    r.pageHeader.addText({w - 220, 18, 220, 14}, date, BandFont(10), right);

    // Once, above everything: the sender (company) at the left, the customer's name and address at
    // the right.
    const double half = w / 2 - 6;
    const QString companyName = functions.company.value(QStringLiteral("sCompanyName")).toString();
    const QString tradeName = functions.company.value(QStringLiteral("sTradeName")).toString();
    const QString coaddr = COADDR(functions.company);
    r.reportHeader.height = 50;
    r.reportHeader.columnsApart = true;   // the CSV export writes the company, then the customer
    r.reportHeader.addMemo({0, 0, half, 14}, [companyName](const ReportContext &) { return ReportCell(companyName); },
                           BandFont(11, true));
    r.reportHeader.addMemo({0, 14, half, 14}, [tradeName](const ReportContext &) { return ReportCell(tradeName); },
                           BandFont(11, true));
    r.reportHeader.addMemo({0, 30, half, 12}, [coaddr](const ReportContext &) { return ReportCell(coaddr); }, BandFont(10));
    r.reportHeader.addMemo({w - half, 0, half, 14}, ColumnText(column("sCustomerName")), BandFont(11, true));
    r.reportHeader.addMemo({w - half, 16, half, 12}, [](const ReportContext &c) { return ReportCell(CUADDR(c)); },
                           BandFont(10));

    // The rows group by project: its name and description head its tasks.
    ReportGroup project = ProjectGroup(rows, w);

    // Within a project, by task: the task's lines, then the column headings over a rule.
    ReportGroup task;
    task.keyColumn = column("iCode_1");
    task.footerKeepsWithData = true;   // the task's total never begins a page alone
    task.header.height = 56;
    AddTaskLines(task.header, rows, w);
    task.header.addText(columnRect(0, kBeginColumn - kColumnGap, kHeadingTop, 13), QStringLiteral("Description"),
                        BandFont(9, true));
    const struct {
        double left, right;
        const char *caption;
    } headings[] = {{kBeginColumn, kEndColumn, "Begin time"},
                    {kEndColumn, kWorkColumn, "End time"},
                    {kWorkColumn, kRateColumn, "Working time"},
                    {kRateColumn, kTotalColumn, "Billing"},
                    {kTotalColumn, w, "Total Billing"}};
    for (const auto &heading : headings)
        task.header.addText(columnRect(heading.left, heading.right, kHeadingTop, 13), QLatin1String(heading.caption),
                            BandFont(9, true), right);
    task.header.addRule(kHeadingTop + 15, 0, w);

    // One line per period: description, begin, end, working hours, rate and amount.
    r.masterData.height = 13;
    r.masterData.addMemo(columnRect(0, kBeginColumn - kColumnGap, 1, 11), ColumnText(column("sDescription")),
                         BandFont(8));
    r.masterData.addField(columnRect(kBeginColumn, kEndColumn, 1, 11), TimeText(begin, kMasterDateFormat), BandFont(8),
                          Qt::AlignHCenter | Qt::AlignTop);
    r.masterData.addField(columnRect(kEndColumn, kWorkColumn, 1, 11), TimeText(end, kMasterDateFormat), BandFont(8),
                          right);
    r.masterData.addField(columnRect(kWorkColumn, kRateColumn, 1, 11), [begin, end](const ReportContext &c) {
        return workTime(durationMs(c, begin, end));
    }, BandFont(8), right);
    r.masterData.addField(columnRect(kRateColumn, kTotalColumn, 1, 11), [rate, locale](const ReportContext &c) {
        const Currency value = Currency::fromDouble(c.field(rate).toDouble());
        return ReportCell(InvoiceRateText(value, locale), double(value.units()) / 10000.0, ReportItem::Money);
    }, BandFont(8), right);
    r.masterData.addField(columnRect(kTotalColumn, w, 1, 11), [total, locale](const ReportContext &c) {
        return money(Currency::fromUnits(c.field(total).toLongLong()), locale);
    }, BandFont(8), right);

    // Under each task and each project: the hours and the amount it sums, below a rule.
    auto footer = [&](ReportBand &band, const QString &label) {
        band.height = 22;
        band.addRule(1, 0, w);
        band.addText(columnRect(kBeginColumn, kWorkColumn - kColumnGap, 5, 13), label, BandFont(9, true), right);
        band.addField(columnRect(kWorkColumn, kRateColumn, 5, 13), [timeSum](const ReportContext &c) {
            return workTime(c.sum(timeSum));
        }, BandFont(9), right);
        band.addField(columnRect(kTotalColumn, w, 5, 13), [moneySum, locale](const ReportContext &c) {
            return money(Currency::fromUnits(c.sum(moneySum)), locale);
        }, BandFont(9, true), right);
    };
    footer(task.footer, QStringLiteral("Total time for Task:"));
    footer(project.footer, QStringLiteral("Total time for Project:"));
    r.groups = {project, task};

    // Every page ends on a rule across the page.
    AddPageFooterRule(r);
    return r;
}
