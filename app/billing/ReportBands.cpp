/*
 * Builds the report parts that print project and task texts: fonts, value functions, the project
 * group, the task lines and the footer rule. Column numbers are looked up in the ReportTable while
 * the bands are built; the value functions keep only the number and read the row later, from the
 * context they are given. So the report must be laid out with rows that have the same columns.
 */
#include "app/billing/ReportBands.h"

#include "app/billing/qmbInvoiceText.h"
#include "app/controls/FormatDateTime.h"

ReportFont BandFont(double size, bool bold)
{
    ReportFont f;
    f.pointSize = size;
    f.bold = bold;
    return f;
}

ReportValue ColumnText(int column)
{
    return [column](const ReportContext &c) { return ReportCell(c.field(column).toString()); };
}

ReportValue TimeText(int column, const QString &format)
{
    return [column, format](const ReportContext &c) {
        const QVariant ole = c.field(column);
        // No stored time prints as an empty cell; read as a number it would be 0, a real date.
        if (ole.isNull())
            return ReportCell();
        // Built when the first time is printed and then kept for the rest of the run.
        static const TFormatSettings settings = ProgramFormatSettings();
        return ReportCell(FormatDateTime(format, OleWallClock(ole.toDouble()), settings));
    };
}

ReportGroup ProjectGroup(const ReportTable &rows, double width)
{
    ReportGroup project;
    project.keyColumn = rows.columnIndex(QStringLiteral("iCode_2"));
    project.header.height = 40;
    project.header.addText({0, 8, 90, 14}, QStringLiteral("Project Name:"), BandFont(10, true));
    // A long name wraps within the page (the lines below move down) instead of running off its edge.
    project.header.addMemo({92, 8, width - 92, 14}, ColumnText(rows.columnIndex(QStringLiteral("sProjectName"))),
                           BandFont(10));
    project.header.addText({0, 24, 120, 14}, QStringLiteral("Project Description:"), BandFont(10, true));
    // Left 122 plus width - 122 ends at the right edge: a width of 700 leaves 578.
    project.header.addMemo({122, 24, width - 122, 14}, ColumnText(rows.columnIndex(QStringLiteral("sDescription_2"))),
                           BandFont(10));
    return project;
}

void AddTaskLines(ReportBand &header, const ReportTable &rows, double width)
{
    header.addText({0, 4, 40, 14}, QStringLiteral("Task:"), BandFont(10, true));
    header.addMemo({42, 4, width - 42, 14}, ColumnText(rows.columnIndex(QStringLiteral("sTaskName"))), BandFont(10));
    header.addMemo({0, 20, width, 14}, ColumnText(rows.columnIndex(QStringLiteral("sDescription_1"))), BandFont(10));
}

void AddPageFooterRule(ReportTemplate &report)
{
    report.pageFooter.height = 6;
    report.pageFooter.addRule(3, 0, report.bodyWidth());
}
