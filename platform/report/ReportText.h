#pragma once
#include "platform/report/ReportDocument.h"

#include <QFont>
#include <QStringList>

// Text metrics in points, the same for layout, screen, printer and PDF: measured unhinted on a
// 72 dpi device, so a line that fits in the layout fits wherever it is painted.

// The QFont for a report font at a device of `dpi` dots per inch under a painter that is scaled
// from points to device pixels (its size is corrected so the scale is not applied twice).
QFont ReportQFont(const ReportFont &font, double dpi = 72);

class ReportTextMeasure
{
public:
    double lineHeight(const ReportFont &font);
    // The lines text breaks into at `width` points: at its line ends and between words (a word
    // longer than the line is broken inside). An empty text is one empty line.
    QStringList wrap(const ReportFont &font, const QString &text, double width);

private:
    struct Entry { ReportFont font; QFont qfont; double lineHeight; };
    const Entry &entry(const ReportFont &font);
    QVector<Entry> m_entries;
};
