#include "app/billing/qmbReportTemplates.h"

#include "app/billing/qmbInvoiceText.h"
#include "app/billing/qmbReportText.h"
#include "app/controls/FormatDateTime.h"

namespace {

const QString kMasterDateFormat = QStringLiteral("mm/dd ddd, hh:nn:ss");

ReportFont font(double size, bool bold = false)
{
    ReportFont f;
    f.pointSize = size;
    f.bold = bold;
    return f;
}

QString dateText(const QVariant &ole)
{
    if (ole.isNull())
        return {};
    static const TFormatSettings settings = ProgramFormatSettings();
    return FormatDateTime(kMasterDateFormat, OleWallClock(ole.toDouble()), settings);
}

// Both reports share everything but the page heading and the look of the task group.
ReportTemplate timeListing(const ReportTable &rows, const TReportFunctions &f, bool customer)
{
    ReportTemplate r;
    r.title = customer ? QStringLiteral("Customer Report") : QStringLiteral("Total Times Listing");
    r.exportInfo.pdfAuthor = QStringLiteral("Quillmark");
    r.exportInfo.pdfSubject = QStringLiteral("Quillmark PDF Report");
    r.exportInfo.csvSeparator = QLatin1Char(';');
    const double w = r.bodyWidth();
    auto column = [&rows](const char *name) { return rows.columnIndex(QLatin1String(name)); };
    auto text = [](int col) { return [col](const ReportContext &c) { return ReportCell(c.field(col).toString()); }; };
    const int begin = column("dtBeginTime");
    const int end = column("dtEndTime");
    const bool decimal = f.decimal;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    const Qt::Alignment headingAlign = customer ? Qt::Alignment(Qt::AlignHCenter | Qt::AlignTop) : right;

    auto duration = [begin, end](const ReportContext &c) {
        return OleMilliseconds(c.field(end).toDouble()) - OleMilliseconds(c.field(begin).toDouble());
    };
    const int timeSum = r.addSum(duration);
    auto hours = [decimal](qint64 ms) {
        return ReportCell(ReportTimeToHours(ms, decimal));
    };

    // Page header
    r.pageHeader.height = 62;
    if (customer) {
        const int name = column("sCustomerName");
        r.pageHeader.addField({0, 0, w - 170, 20}, [name](const ReportContext &c) {
            return ReportCell(QStringLiteral("Total Time Listing for Customer ") + c.field(name).toString());
        }, font(14, true));
    } else {
        r.pageHeader.addText({0, 0, w - 170, 20}, QStringLiteral("Total Time Listing"), font(14, true));
    }
    r.pageHeader.addText({0, 22, w - 170, 14}, f.companyName, font(10, true));
    r.pageHeader.addText({0, 38, w - 170, 14}, TimeRangeText(f.from, f.to), font(9));
    r.pageHeader.addText({w - 168, 2, 168, 14}, QStringLiteral("Page: [Page#]/[TotalPages#]"), font(9), right)
        .pageFields = true;
    r.pageHeader.addText({w - 168, 18, 168, 14}, QStringLiteral("Date: ") + PrintedAtText(f.printedAt), font(9), right);
    r.pageHeader.addRule(56, 0, w);

    if (customer)
        r.reportHeader.height = 8;   // a spacer

    // Project group
    ReportGroup project;
    project.keyColumn = column("iCode_2");
    project.header.height = 40;
    project.header.addText({0, 8, 90, 14}, QStringLiteral("Project Name:"), font(10, true));
    project.header.addField({92, 8, w - 92, 14}, text(column("sProjectName")), font(10));
    project.header.addText({0, 24, 120, 14}, QStringLiteral("Project Description:"), font(10, true));
    project.header.addMemo({122, 24, w - 122, 14}, text(column("sDescription_2")), font(10));

    // Task group
    const double cBegin = 250, cEnd = 350, cWork = 450;
    ReportGroup task;
    task.keyColumn = column("iCode_1");
    task.keepTogether = !customer;
    task.header.height = 56;
    if (customer) {
        task.header.addField({0, 4, w, 14}, text(column("sTaskName")), font(10, true));
        task.header.addText({0, 20, 100, 14}, QStringLiteral("Task Description:"), font(10, true));
        task.header.addMemo({102, 20, w - 102, 14}, text(column("sDescription_1")), font(10));
    } else {
        task.header.addText({0, 4, 40, 14}, QStringLiteral("Task:"), font(10, true));
        task.header.addField({42, 4, w - 42, 14}, text(column("sTaskName")), font(10));
        task.header.addMemo({0, 20, w, 14}, text(column("sDescription_1")), font(10));
    }
    const double headingY = 38;
    task.header.addText({0, headingY, cBegin - 4, 13}, QStringLiteral("Description"), font(9, true));
    task.header.addText({cBegin, headingY, cEnd - cBegin, 13}, QStringLiteral("Begin time"), font(9, true), headingAlign);
    task.header.addText({cEnd, headingY, cWork - cEnd, 13}, QStringLiteral("End time"), font(9, true), headingAlign);
    task.header.addText({cWork, headingY, w - cWork, 13}, QStringLiteral("Working time"), font(9, true), headingAlign);
    task.header.addRule(headingY + 15, 0, w);

    // Master data
    r.masterData.height = 13;
    r.masterData.addMemo({0, 1, cBegin - 4, 11}, text(column("sDescription")), font(8));
    r.masterData.addField({cBegin, 1, cEnd - cBegin, 11},
                          [begin](const ReportContext &c) { return ReportCell(dateText(c.field(begin))); }, font(8), right);
    r.masterData.addField({cEnd, 1, cWork - cEnd, 11},
                          [end](const ReportContext &c) { return ReportCell(dateText(c.field(end))); }, font(8), right);
    r.masterData.addField({cWork, 1, w - cWork, 11},
                          [duration, hours](const ReportContext &c) { return hours(duration(c)); }, font(8), right);

    // Group footers: the time of the group
    auto footer = [&](ReportBand &band, const QString &label) {
        band.height = 22;
        band.addRule(1, 0, w);
        band.addText({cBegin, 5, cWork - cBegin - 4, 13}, label, font(9, true), right);
        band.addField({cWork, 5, w - cWork, 13},
                      [timeSum, hours](const ReportContext &c) { return hours(c.sum(timeSum)); }, font(9, true), right);
    };
    footer(task.footer, QStringLiteral("Total time for Task:"));
    footer(project.footer, QStringLiteral("Total time for Project:"));
    r.groups = {project, task};

    r.pageFooter.height = 6;
    r.pageFooter.addRule(3, 0, w);
    return r;
}

} // namespace

ReportTemplate PeriodsReport(const ReportTable &rows, const TReportFunctions &functions)
{
    return timeListing(rows, functions, false);
}

ReportTemplate CustomerReport(const ReportTable &rows, const TReportFunctions &functions)
{
    return timeListing(rows, functions, true);
}
