/*
 * Paints laid-out report pages and sends them to a printer. PrintReport gives the printer the
 * paper from ReportPageLayout, then calls PaintReportPage for each page in the range with the
 * printer's resolution; the preview calls the same painting function with its screen resolution
 * and zoom. Item positions stay in points throughout, and the painter's scale turns them into
 * device dots.
 */
#include "platform/report/ReportPainter.h"

#include "platform/report/ReportText.h"

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

void PaintReportPage(QPainter &painter, const ReportDocument &doc, int page, double dpi, double scale)
{
    // An index outside the document paints nothing, so an empty report is accepted.
    if (page < 0 || page >= doc.pages.size())
        return;
    painter.save();
    // There are 72 points to the inch: at 96 dpi and a scale of 1.5 the factor is 2, so an item at
    // 36 points lands 72 dots from the origin.
    painter.scale(dpi / 72.0 * scale, dpi / 72.0 * scale);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QVector<QFont> fonts;
    fonts.reserve(doc.fonts.size());
    // Fonts are made once per page, in the document's order, because items refer to them by index.
    for (const ReportFont &f : doc.fonts)
        fonts.append(ReportQFont(f, dpi));
    painter.setPen(Qt::black);
    int currentFont = -1;
    for (const ReportItem &item : doc.pages[page].items) {
        if (item.kind == ReportItem::Rule) {
            painter.fillRect(item.rect, Qt::black);
            continue;
        }
        if (item.text.isEmpty() || item.font >= fonts.size())
            continue;
        if (item.font != currentFont) {
            painter.setFont(fonts[item.font]);
            currentFont = item.font;
        }
        const Qt::Alignment horizontal = item.align & Qt::AlignHorizontal_Mask;
        const QStringList lines = item.text.split(QLatin1Char('\n'));
        const double lineHeight = item.lineHeight > 0 ? item.lineHeight : item.rect.height();
        double y = item.rect.top();
        // Only a single line is aligned vertically: a 12-point line in a 20-point box moves down 4
        // points when centred and 8 at the bottom. Text of several lines starts at the top of the
        // box.
        if (lines.size() == 1 && (item.align & Qt::AlignVCenter))
            y += (item.rect.height() - lineHeight) / 2;
        else if (lines.size() == 1 && (item.align & Qt::AlignBottom))
            y += item.rect.height() - lineHeight;
        for (const QString &line : lines) {
            painter.drawText(QRectF(item.rect.left(), y, item.rect.width(), lineHeight),
                             int(horizontal | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip), line);
            y += lineHeight;
        }
    }
    painter.restore();
}

QPageLayout ReportPageLayout(const ReportDocument &doc)
{
    const QPageSize size(doc.pageSize, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
    const QPageLayout::Orientation orientation =
        doc.pageSize.width() > doc.pageSize.height() ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0), QPageLayout::Point);
}

bool PrintReport(const ReportDocument &doc, QPrinter &printer)
{
    printer.setFullPage(true);   // the report's own margins are measured from the paper's edge
    printer.setPageLayout(ReportPageLayout(doc));
    printer.setDocName(doc.title);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    int first = 1;
    int last = int(doc.pages.size());
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(1, printer.fromPage());
        last = std::min(last, printer.toPage() > 0 ? printer.toPage() : last);
    }
    const double dpi = printer.resolution();
    for (int p = first; p <= last; ++p) {
        // The painter starts on a fresh page, so a new one is asked for only between pages; doing
        // it for the first would leave a blank sheet in front.
        if (p > first)
            printer.newPage();
        PaintReportPage(painter, doc, p - 1, dpi);
    }
    return painter.end();
}
