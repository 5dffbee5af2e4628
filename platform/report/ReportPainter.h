#pragma once
#include "platform/report/ReportDocument.h"

class QPageLayout;
class QPainter;
class QPrinter;

// Paints one page of a laid-out report. The painter draws on a device of `dpi` dots per inch with
// the page's top-left corner at its origin; `scale` zooms (the preview), 1 is true size.
void PaintReportPage(QPainter &painter, const ReportDocument &doc, int page, double dpi, double scale = 1.0);

// Prints every page (or the printer's chosen range) on the paper the report was laid out for.
// False when the printer could not be started.
bool PrintReport(const ReportDocument &doc, QPrinter &printer);

// The paper of a report as Qt knows it (US Letter is recognised by its size).
QPageLayout ReportPageLayout(const ReportDocument &doc);
