#pragma once
#include "platform/report/ReportData.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportTemplate.h"

// Lays a report out: a pure pass from a template and its rows to pages of positioned items.
// The first pass finds the bands' heights (growing items); the second breaks the pages (groups
// kept together, bands taller than a page split between pages) and notes where each begins. A
// page's items, "[Page#]" and "[TotalPages#]" filled in, are made when the page is read.
// Cost grows linearly with the rows. A report without rows still has one page.
ReportDocument LayoutReport(const ReportTemplate &report, const ReportTable &data);

// The texts of the two page fields filled into one text.
QString FillPageFields(QString text, int page, int totalPages);

// The printed lines of a page, top to bottom: every line of text with the items on it, left to
// right. What the line-based exports (spreadsheet, RTF, CSV) write. With `columnsApart`, the
// columns of a band that keeps them apart give lines of their own, one column after the other.
struct ReportLinePart
{
    double x = 0;
    double width = 0;
    Qt::Alignment align;
    QString text;
    const ReportItem *item = nullptr;
};
struct ReportLine
{
    double y = 0;
    QVector<ReportLinePart> parts;
};
QVector<ReportLine> ReportPageLines(const ReportPage &page, bool columnsApart = false);
// A page as a screen reader reads it: its lines top to bottom, the items of a line left to right
// with a tab between them; the columns of a band that keeps them apart one after the other.
QString ReportPageText(const ReportPage &page);
