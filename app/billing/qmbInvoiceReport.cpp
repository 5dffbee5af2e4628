#include "app/billing/qmbInvoiceReport.h"

#include "app/billing/qmbInvoiceText.h"
#include "app/controls/FormatDateTime.h"

namespace {

const QString kMasterDateFormat = QStringLiteral("mm/dd ddd, hh:nn:ss am/pm");

ReportFont font(double size, bool bold = false)
{
    ReportFont f;
    f.pointSize = size;
    f.bold = bold;
    return f;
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

QString dateText(const QVariant &ole)
{
    if (ole.isNull())
        return {};
    static const TFormatSettings settings = ProgramFormatSettings();
    return FormatDateTime(kMasterDateFormat, OleWallClock(ole.toDouble()), settings);
}

qint64 durationMs(const ReportContext &c, int begin, int end)
{
    const QVariant e = c.field(end);
    if (e.isNull())
        return 0;
    return OleMilliseconds(e.toDouble()) - OleMilliseconds(c.field(begin).toDouble());
}

ReportCell money(Currency value, const QString &symbol)
{
    const Currency cents = value;
    return ReportCell(InvoiceMoneyText(cents, symbol), double(cents.units()) / 10000.0, ReportItem::Money);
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
                              : OleMilliseconds(query.value(r, end).toDouble())
                                    - OleMilliseconds(query.value(r, begin).toDouble());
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
    r.exportInfo.currencySymbol = functions.currencySymbol;
    const double w = r.bodyWidth();
    const QString symbol = functions.currencySymbol;
    auto column = [&rows](const char *name) { return rows.columnIndex(QLatin1String(name)); };
    auto text = [](int col) { return [col](const ReportContext &c) { return ReportCell(c.field(col).toString()); }; };
    const int begin = column("dtBeginTime");
    const int end = column("dtEndTime");
    const int total = column("fTotalBilling");
    const int rate = column("fBilling");
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;

    const int timeSum = r.addSum([begin, end](const ReportContext &c) { return durationMs(c, begin, end); });
    const int moneySum = r.addSum([total](const ReportContext &c) { return c.field(total).toLongLong(); });

    // 1. Page header
    r.pageHeader.height = 44;
    r.pageHeader.addText({0, 0, 260, 30}, QStringLiteral("INVOICE"), font(22, true));
    r.pageHeader.addText({w - 220, 2, 220, 14}, QStringLiteral("Page: [Page#]/[TotalPages#]"), font(10), right)
        .pageFields = true;
    const QString date = QStringLiteral("Date: ") + ShortDateText(functions.shipped);
    r.pageHeader.addText({w - 220, 18, 220, 14}, date, font(10), right);

    // 2. Header: company at the left, customer at the right
    const double half = w / 2 - 6;
    const QString companyName = functions.company.value(QStringLiteral("sCompanyName")).toString();
    const QString tradeName = functions.company.value(QStringLiteral("sTradeName")).toString();
    const QString coaddr = COADDR(functions.company);
    r.reportHeader.height = 50;
    r.reportHeader.addMemo({0, 0, half, 14}, [companyName](const ReportContext &) { return ReportCell(companyName); },
                           font(11, true));
    r.reportHeader.addMemo({0, 14, half, 14}, [tradeName](const ReportContext &) { return ReportCell(tradeName); },
                           font(11, true));
    r.reportHeader.addMemo({0, 30, half, 12}, [coaddr](const ReportContext &) { return ReportCell(coaddr); }, font(10));
    r.reportHeader.addMemo({w - half, 0, half, 14}, text(column("sCustomerName")), font(11, true));
    r.reportHeader.addMemo({w - half, 16, half, 12}, [](const ReportContext &c) { return ReportCell(CUADDR(c)); },
                           font(10));

    // 3. Project group
    ReportGroup project;
    project.keyColumn = column("iCode_2");
    project.header.height = 40;
    project.header.addText({0, 8, 90, 14}, QStringLiteral("Project Name:"), font(10, true));
    project.header.addField({92, 8, w - 92, 14}, text(column("sProjectName")), font(10));
    project.header.addText({0, 24, 120, 14}, QStringLiteral("Project Description:"), font(10, true));
    project.header.addMemo({122, 24, w - 122, 14}, text(column("sDescription_2")), font(10));

    // 4. Task group
    const double cBegin = 150, cEnd = 255, cWork = 360, cRate = 425, cTotal = 485;
    ReportGroup task;
    task.keyColumn = column("iCode_1");
    task.header.height = 56;
    task.header.addText({0, 4, 40, 14}, QStringLiteral("Task:"), font(10, true));
    task.header.addField({42, 4, w - 42, 14}, text(column("sTaskName")), font(10));
    task.header.addMemo({0, 20, w, 14}, text(column("sDescription_1")), font(10));
    const double headingY = 38;
    task.header.addText({0, headingY, cBegin - 4, 13}, QStringLiteral("Description"), font(9, true));
    task.header.addText({cBegin, headingY, cEnd - cBegin, 13}, QStringLiteral("Begin time"), font(9, true), right);
    task.header.addText({cEnd, headingY, cWork - cEnd, 13}, QStringLiteral("End time"), font(9, true), right);
    task.header.addText({cWork, headingY, cRate - cWork, 13}, QStringLiteral("Working time"), font(9, true), right);
    task.header.addText({cRate, headingY, cTotal - cRate, 13}, QStringLiteral("Billing"), font(9, true), right);
    task.header.addText({cTotal, headingY, w - cTotal, 13}, QStringLiteral("Total Billing"), font(9, true), right);
    task.header.addRule(headingY + 15, 0, w);

    // 5. Master data
    r.masterData.height = 13;
    r.masterData.addMemo({0, 1, cBegin - 4, 11}, text(column("sDescription")), font(8));
    r.masterData.addField({cBegin, 1, cEnd - cBegin, 11},
                          [begin](const ReportContext &c) { return ReportCell(dateText(c.field(begin))); }, font(8),
                          Qt::AlignHCenter | Qt::AlignTop);
    r.masterData.addField({cEnd, 1, cWork - cEnd, 11},
                          [end](const ReportContext &c) { return ReportCell(dateText(c.field(end))); }, font(8), right);
    r.masterData.addField({cWork, 1, cRate - cWork, 11}, [begin, end](const ReportContext &c) {
        return ReportCell(TimeToHours(QVariantList{durationMs(c, begin, end) / 86400000.0}));
    }, font(8), right);
    r.masterData.addField({cRate, 1, cTotal - cRate, 11}, [rate, symbol](const ReportContext &c) {
        return money(Currency::fromDouble(c.field(rate).toDouble()), symbol);
    }, font(8), right);
    r.masterData.addField({cTotal, 1, w - cTotal, 11}, [total, symbol](const ReportContext &c) {
        return money(Currency::fromUnits(c.field(total).toLongLong()), symbol);
    }, font(8), right);

    // 6. and 7. Group footers: the time and money of the group
    auto footer = [&](ReportBand &band, const QString &label) {
        band.height = 22;
        band.addRule(1, 0, w);
        band.addText({cBegin, 5, cWork - cBegin - 4, 13}, label, font(9, true), right);
        band.addField({cWork, 5, cRate - cWork, 13}, [timeSum](const ReportContext &c) {
            return ReportCell(TimeToHours(QVariantList{c.sum(timeSum) / 86400000.0}));
        }, font(9), right);
        band.addField({cTotal, 5, w - cTotal, 13}, [moneySum, symbol](const ReportContext &c) {
            return money(Currency::fromUnits(c.sum(moneySum)), symbol);
        }, font(9, true), right);
    };
    footer(task.footer, QStringLiteral("Total time for Task:"));
    footer(project.footer, QStringLiteral("Total time for Project:"));
    r.groups = {project, task};

    // 8. Page footer: a rule across the page
    r.pageFooter.height = 6;
    r.pageFooter.addRule(3, 0, w);
    return r;
}
