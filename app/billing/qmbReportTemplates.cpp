/*
 * Builds the ReportTemplate for the two time listings. timeListing looks up its columns by name,
 * registers the period length as a sum, then fills the page header, the project and task groups
 * and the line per period with fixed texts and small functions that read a row. The customer flag
 * changes the headings, the task group and a spacer; the rest is common. The functions written
 * here run after timeListing has returned, so they hold what they need by value.
 */
#include "app/billing/qmbReportTemplates.h"

#include "app/billing/ReportBands.h"
#include "app/billing/qmbInvoiceText.h"
#include "app/billing/qmbReportText.h"
#include "app/data/PeriodFigures.h"

namespace {

// Not a QDateTime pattern, where mm means minutes and nn has no meaning. It is written for
// TimeText and can't be handed to QDateTime::toString.
const QString kMasterDateFormat = QStringLiteral("mm/dd ddd, hh:nn:ss");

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
    const int begin = column("dtBeginTime");
    const int end = column("dtEndTime");
    const bool decimal = f.decimal;
    const Qt::Alignment right = Qt::AlignRight | Qt::AlignTop;
    const Qt::Alignment headingAlign = customer ? Qt::Alignment(Qt::AlignHCenter | Qt::AlignTop) : right;

    // Captures the two column numbers and not rows, so it stays valid inside the returned
    // template. The line cells and the sum both use it, which keeps the totals in step with the
    // lines above them.
    auto duration = [begin, end](const ReportContext &c) {
        return PeriodDurationMs(c.field(begin).toDouble(), c.field(end).toDouble());
    };
    // The footers refer to the sum by this number, so it has to be registered before they are
    // built.
    const int timeSum = r.addSum(duration);
    auto hours = [decimal](qint64 ms) {
        return ReportTimeCell(ms, decimal);
    };

    // Page header
    r.pageHeader.height = 62;
    if (customer) {
        const int name = column("sCustomerName");
        r.pageHeader.addField({0, 0, w - 170, 20}, [name](const ReportContext &c) {
            return ReportCell(QStringLiteral("Total Time Listing for Customer ") + c.field(name).toString());
        }, BandFont(14, true));
    } else {
        r.pageHeader.addText({0, 0, w - 170, 20}, QStringLiteral("Total Time Listing"), BandFont(14, true));
    }
    r.pageHeader.addText({0, 22, w - 170, 14}, f.companyName, BandFont(10, true));
    if (f.range)
        r.pageHeader.addText({0, 38, w - 170, 14}, RangeText(*f.range), BandFont(9));
    // The texts on the left end at w - 170 and this block starts at w - 168, so the two don't
    // overlap. pageFields marks the text as holding the page number and page count fields.
    r.pageHeader.addText({w - 168, 2, 168, 14}, QStringLiteral("Page: [Page#]/[TotalPages#]"), BandFont(9), right)
        .pageFields = true;
    r.pageHeader.addText({w - 168, 18, 168, 14}, QStringLiteral("Date: ") + PrintedAtText(f.printedAt), BandFont(9), right);
    r.pageHeader.addRule(56, 0, w);

    if (customer)
        r.reportHeader.height = 8;   // a spacer

    // Project group
    ReportGroup project = ProjectGroup(rows, w);

    // Task group
    const double cBegin = 250, cEnd = 350, cWork = 450;
    ReportGroup task;
    task.keyColumn = column("iCode_1");
    task.keepTogether = !customer;
    task.header.height = 56;
    if (customer) {
        task.header.addMemo({0, 4, w, 14}, ColumnText(column("sTaskName")), BandFont(10, true));
        task.header.addText({0, 20, 100, 14}, QStringLiteral("Task Description:"), BandFont(10, true));
        task.header.addMemo({102, 20, w - 102, 14}, ColumnText(column("sDescription_1")), BandFont(10));
    } else {
        AddTaskLines(task.header, rows, w);
    }
    // The headings take 38 to 51 and the rule lies at 53, inside the band's height of 56. Moving
    // one means checking the others.
    const double headingY = 38;
    task.header.addText({0, headingY, cBegin - 4, 13}, QStringLiteral("Description"), BandFont(9, true));
    task.header.addText({cBegin, headingY, cEnd - cBegin, 13}, QStringLiteral("Begin time"), BandFont(9, true), headingAlign);
    task.header.addText({cEnd, headingY, cWork - cEnd, 13}, QStringLiteral("End time"), BandFont(9, true), headingAlign);
    task.header.addText({cWork, headingY, w - cWork, 13}, QStringLiteral("Working time"), BandFont(9, true), headingAlign);
    task.header.addRule(headingY + 15, 0, w);

    // Master data
    r.masterData.height = 13;
    r.masterData.addMemo({0, 1, cBegin - 4, 11}, ColumnText(column("sDescription")), BandFont(8));
    r.masterData.addField({cBegin, 1, cEnd - cBegin, 11}, TimeText(begin, kMasterDateFormat), BandFont(8), right);
    r.masterData.addField({cEnd, 1, cWork - cEnd, 11}, TimeText(end, kMasterDateFormat), BandFont(8), right);
    r.masterData.addField({cWork, 1, w - cWork, 11},
                          [duration, hours](const ReportContext &c) { return hours(duration(c)); }, BandFont(8), right);

    // Group footers: the time of the group
    auto footer = [&](ReportBand &band, const QString &label) {
        band.height = 22;
        band.addRule(1, 0, w);
        // Runs from 250 to 446, so the right-aligned label ends 4 short of the working time column
        // at 450.
        band.addText({cBegin, 5, cWork - cBegin - 4, 13}, label, BandFont(9, true), right);
        band.addField({cWork, 5, w - cWork, 13},
                      [timeSum, hours](const ReportContext &c) { return hours(c.sum(timeSum)); }, BandFont(9, true), right);
    };
    footer(task.footer, QStringLiteral("Total time for Task:"));
    footer(project.footer, QStringLiteral("Total time for Project:"));
    // The groups are copied into the template here, so both footers must be filled before this
    // line. The order gives the nesting: tasks inside projects.
    r.groups = {project, task};

    AddPageFooterRule(r);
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
