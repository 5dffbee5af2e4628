/*
 * Breaks report text into lines using font metrics taken on a one-pixel 72 dpi image. Wrapping and
 * line height both go through one cache of measured fonts, so a font's line spacing is computed
 * once per measuring object. Text that already fits skips the layout engine.
 */
#include "platform/report/ReportText.h"

#include <QFontMetricsF>
#include <QImage>
#include <QTextLayout>

namespace {

// The measuring device: 72 dpi, so one pixel is one point.
QPaintDevice *measureDevice()
{
    static QImage image = [] {
        QImage img(1, 1, QImage::Format_ARGB32);
        // Qt takes whole dots per metre: 2834.6 becomes 2835, about 72.01 dpi.
        const int dotsPerMeter = qRound(72.0 / 0.0254);
        img.setDotsPerMeterX(dotsPerMeter);
        img.setDotsPerMeterY(dotsPerMeter);
        return img;
    }();
    return &image;
}

} // namespace

QFont ReportQFont(const ReportFont &font, double dpi)
{
    QFont f(font.family);
    // At 144 dpi a 10 pt font is made 5 pt; the painter's scale of 2 brings it back to 10.
    f.setPointSizeF(font.pointSize * 72.0 / dpi);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setKerning(false);
    return f;
}

// The returned reference holds only until the next new font is added, since appending may move the
// entries.
const ReportTextMeasure::Entry &ReportTextMeasure::entry(const ReportFont &font)
{
    for (const Entry &e : m_entries)
        if (e.font == font)
            return e;
    QFont q(ReportQFont(font, 72), measureDevice());
    m_entries.append({font, q, QFontMetricsF(q, measureDevice()).lineSpacing()});
    return m_entries.last();
}

double ReportTextMeasure::lineHeight(const ReportFont &font)
{
    return entry(font).lineHeight;
}

QStringList ReportTextMeasure::wrap(const ReportFont &font, const QString &text, double width)
{
    const Entry &e = entry(font);
    QString normal = text;
    // Pairs go first; otherwise "\r\n" would become two line ends and add an empty line.
    normal.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines;
    const QFontMetricsF fm(e.qfont, measureDevice());
    for (const QString &paragraph : normal.split(QLatin1Char('\n'))) {
        // Most texts are one short line: no layout needed.
        if (fm.horizontalAdvance(paragraph) <= width) {
            lines.append(paragraph);
            continue;
        }
        QTextLayout layout(paragraph, e.qfont, measureDevice());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // The width must be set before the line's start and length are read, as it decides
            // where the line breaks.
            line.setLineWidth(width);
            QString part = paragraph.mid(line.textStart(), line.textLength());
            while (!part.isEmpty() && part.back().isSpace())
                part.chop(1);
            lines.append(part);
        }
        layout.endLayout();
    }
    return lines;
}
