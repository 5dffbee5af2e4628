/*
 * Measures a parsed list of items, arranges it in lines, finds the item under a point and paints
 * the result. LayoutData cuts the list at its break items, and LayoutLine stores the height, width
 * and base line of a whole line in the break item that starts it. CalcTextSize, ItemAt and
 * DataPainter work from these stored values, so layout has to run before them and again after the
 * items change. PaintData also records its rectangle in the document, where ItemAt finds it when
 * the caller passes one without width. Real fonts and their metrics come from a cache keyed by
 * font description.
 */
#include "common/taskdialog/KW.HTML.Layout.h"

#include "common/taskdialog/KW.HTML.Render.h"
#include "platform/desktop/FontStandIns.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>

#include <exception>

// Covers the same three fields that the defaulted equality compares, so equal descriptions find
// the same cache entry.
size_t qHash(const TKWFontSpec &fontSpec, size_t seed)
{
    return qHashMulti(seed, fontSpec.Name, fontSpec.Height, fontSpec.Style);
}

// ---------------------------------------------------------------------------------------------
// Qt measurer

const TKWQtTextMeasurer::Entry &TKWQtTextMeasurer::Lookup(const TKWFontSpec &fontSpec)
{
    // The returned reference points into the hash. A later insertion may move the entries, so it
    // must be used or copied before another font is looked up.
    auto it = FCache.find(fontSpec);
    if (it != FCache.end())
        return it.value();
    Entry e;
    // Font metrics need a QGuiApplication. Without one the entry keeps zero metrics and is cached
    // in that state.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        // The Windows faces our texts name all map to one family, so texts look alike whatever their tags name.
        QFont f;
        f.setFamilies(FontStandInFamilies(fontSpec.Name));
        f.setBold(fontSpec.Style & fsBold);
        f.setItalic(fontSpec.Style & fsItalic);
        f.setUnderline(fontSpec.Style & fsUnderline);
        f.setStrikeOut(fontSpec.Style & fsStrikeOut);
        // With kerning off, a letter pair such as AV is not drawn closer together, so the width of
        // a letter does not depend on its neighbour.
        f.setKerning(false);
        if (fontSpec.Height < 0) {
            f.setPixelSize(-fontSpec.Height);
        } else if (fontSpec.Height > 0) {
            // A positive height is the cell height: scale the character size to fit it.
            QFont probe = f;
            // The probe at 100 pixels gives the ratio of cell height to character size. If its
            // cell is 117 pixels, a wanted cell height of 20 gives 20 * 100 / 117 = 17.09, so 17
            // pixels. The lower bound of 1 prevents a division by zero and a pixel size that Qt
            // would reject.
            probe.setPixelSize(100);
            const QFontMetrics pm(probe);
            const int cell = qMax(1, pm.ascent() + pm.descent());
            f.setPixelSize(qMax(1, RoundHalfEven(fontSpec.Height * 100.0 / cell)));
        } else {
            // Qt does not accept a pixel size of 0, so a height of zero gets a fixed size.
            f.setPixelSize(12);
        }
        const QFontMetrics fm(f);
        e.font = f;
        // The order must match the fields of TKWTextMetric. Height leaves out the leading between
        // lines.
        e.metric = {fm.ascent() + fm.descent(), fm.descent(), fm.averageCharWidth(), fm.maxWidth()};
    }
    return FCache.insert(fontSpec, e).value();
}

int TKWQtTextMeasurer::TextWidth(const TKWFontSpec &font, const QString &text)
{
    const Entry &e = Lookup(font);
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()) || text.isEmpty())
        return 0;
    return QFontMetrics(e.font).horizontalAdvance(text);
}

TKWTextMetric TKWQtTextMeasurer::Metrics(const TKWFontSpec &font) { return Lookup(font).metric; }

QFont TKWQtTextMeasurer::Font(const TKWFontSpec &font) { return Lookup(font).font; }

// ---------------------------------------------------------------------------------------------
// Measuring

namespace {

// Null when the item has no owner or the owner has no renderer; the measuring code then works with
// zero sizes.
IKWTextMeasurer *MeasurerOf(const TKWHTMLItem *item)
{
    return item->FOwner && item->FOwner->FRender ? item->FOwner->FRender->Measurer() : nullptr;
}

TKWTextMetric MetricsOf(const TKWHTMLItem *item, bool fullHeight)
{
    IKWTextMeasurer *m = MeasurerOf(item);
    return m ? m->Metrics(ItemFont(item, fullHeight)) : TKWTextMetric{};
}

int LineGapOf(const TKWHTMLItem *item) { return item->FOwner ? item->FOwner->FLineGap : 0; }

// Limits a size to what 16 bits hold. A bare cast would turn 70000 into 4464, while this gives
// 65535; negative values become 0.
quint16 Clamp16(int v) { return quint16(qBound(0, v, 0xFFFF)); }

// Height of a break item given the item that follows it (nullptr at the end).
int BreakHeight(TKWHTMLBreakItem *item, const TKWHTMLItem *next, int &BaseLine)
{
    BaseLine = 0;
    int h = 0;
    if ((item->FItemType == hitSoftBreak || item->FItemType == hitBreak || item->FItemType == hitLI)
        && (!next || next->IsLineBreak())) {
        const TKWTextMetric tm = MetricsOf(item, false);
        BaseLine = tm.Descent;
        h = qAbs(tm.Height);
    }
    // Line spacing is a minimum and not an addition: a spacing of 20 raises 13 to 20 but leaves 25
    // alone. The line gap is then added on top.
    const int spacing = item->FOwner ? item->FOwner->FLineSpacing : 0;
    if (spacing != 0)
        h = qMax(spacing, h);
    return h + LineGapOf(item);
}

// The caller already knows the next item, so a break is measured without the list search of its
// GetHeight. The cast relies on IsLineBreak being true only for TKWHTMLBreakItem objects.
int ItemHeight(TKWHTMLItem *item, const TKWHTMLItem *next, int &BaseLine)
{
    if (item->IsLineBreak())
        return BreakHeight(static_cast<TKWHTMLBreakItem *>(item), next, BaseLine);
    return item->GetHeight(BaseLine);
}

} // namespace

TKWFontSpec ItemFont(const TKWHTMLItem *item, bool fullHeight)
{
    int h = item->FontHeight;
    // Moves the height two units towards zero whichever sign convention it uses: -11 becomes -9
    // and 20 becomes 18, while 0 stays 0.
    if (!fullHeight && (item->IsSub() || item->IsSuper()))
        h -= 2 * (h > 0 ? 1 : (h < 0 ? -1 : 0));
    return {item->FFontRef, h, item->FontStyle};
}

int TKWHTMLItem::GetWidth()
{
    switch (FItemType) {
    case hitChar: case hitVar: {
        // The value 0xFFFF means not measured yet. Code that changes the text or font of an item
        // must put it back, or the old width stays in use.
        if (FTWidth != 0xFFFF)
            return FTWidth;
        IKWTextMeasurer *m = MeasurerOf(this);
        const int advance = m ? m->TextWidth(ItemFont(this), FText) : 0;
        // One pixel is added to the advance, so a text of 40 pixels takes 41. The cap of 0xFFFE
        // keeps a very wide text from looking unmeasured.
        FTWidth = quint16(qMin(advance + 1, 0xFFFE));
        return FTWidth;
    }
    // These items carry their width already; LayoutLine writes the same value back after clamping
    // it.
    case hitBitmap: case hitHR: case hitIndent: case hitInput: case hitControl:
        return FWidth;
    case hitUL: case hitOL:
        return MetricsOf(this, true).MaxCharWidth;
    default:
        return 0;
    }
}

int TKWHTMLItem::GetHeight(int &BaseLine)
{
    // BaseLine is an output and is set for each type, so callers may pass an uninitialised
    // variable.
    BaseLine = 0;
    int h = 0;
    switch (FItemType) {
    case hitChar: {
        const TKWTextMetric tm = MetricsOf(this, false);
        BaseLine = tm.Descent;
        h = qAbs(tm.Height);
        break;
    }
    case hitBitmap: case hitInput: case hitControl:
        h = FHeight;
        break;
    default:
        break;
    }
    return h + LineGapOf(this);
}

int TKWHTMLBreakItem::GetWidth()
{
    switch (FItemType) {
    case hitSoftBreak: case hitBreak: case hitPara:
        return 0;
    case hitLI:
        // This width also serves as the size of the bullet in DataPainter::Marker.
        return MetricsOf(this, false).AveCharWidth;
    default:
        return TKWHTMLItem::GetWidth();
    }
}

int TKWHTMLBreakItem::GetHeight(int &BaseLine)
{
    const TKWHTMLItem *next = nullptr;
    if (FOwner) {
        // Finds the following item by a linear search through the owner's list. An item that is
        // last, or not in the list, is measured as if nothing followed it.
        const qsizetype i = FOwner->FArray.indexOf(this);
        if (i >= 0 && i + 1 < FOwner->FArray.size())
            next = FOwner->FArray.at(i + 1);
    }
    return BreakHeight(this, next, BaseLine);
}

// ---------------------------------------------------------------------------------------------
// Layout

int LayoutLine(TKWHTMLData *Data, int s)
{
    const QList<TKWHTMLItem *> &a = Data->FArray;
    const int n = int(a.size());
    int lineWidth = 0, lineHeight = 0, baseLine = 0;
    int i = s;
    // The first item is taken before any test, so each call moves on by at least one item and
    // LayoutData cannot loop forever. The index s must be valid on entry.
    do {
        TKWHTMLItem *item = a.at(i);
        const TKWHTMLItem *next = i + 1 < n ? a.at(i + 1) : nullptr;
        item->FWidth = Clamp16(item->GetWidth());
        int d = 0;
        item->FHeight = Clamp16(ItemHeight(item, next, d));
        // An indent with kwAbsPosBit sets the position instead of adding to it. After 50 pixels of
        // text, an absolute indent of 100 and a text of 15 give a line width of 115.
        if (item->FItemType == hitIndent && (item->FBoolState & kwAbsPosBit))
            lineWidth = item->FWidth;
        else
            lineWidth += item->FWidth;
        if (item->FItemType == hitChar) {
            const int h0 = item->FHeight;
            // Shifted runs need extra room in the line. With a height of 12, a subscript adds 3 to
            // its descent and grows to 15, while a superscript takes 6 off its descent and grows
            // to 20.
            if (item->IsSub()) {
                d += h0 / 4;
                item->FHeight = Clamp16(h0 + h0 / 4);
            } else if (item->IsSuper()) {
                d -= h0 / 2;
                item->FHeight = Clamp16(h0 + (2 * h0) / 3);
            }
        }
        // The deepest descent in the line becomes the common base line offset, so runs of
        // different sizes stand on one line.
        baseLine = qMax(baseLine, d);
        lineHeight = qMax(lineHeight, int(item->FHeight));
        ++i;
    } while (i < n && !a.at(i)->IsLineBreak());
    // The loop has put the break item's own size into these fields, so the totals of the line may
    // only replace it now. If the list does not begin with a break, the leading items have nowhere
    // to store a line size.
    if (a.at(s)->IsLineBreak()) {
        auto *start = static_cast<TKWHTMLBreakItem *>(a.at(s));
        start->FHeight = Clamp16(lineHeight);
        start->FWidth = Clamp16(start->FIndent + lineWidth);
        // The base line goes into the upper 16 bits and the lower 16 stay as they were. The cap of
        // 0x7FFF keeps the sign bit clear; an offset of 3 is stored as 0x30000.
        start->FParams = (start->FParams & 0xFFFF) | (qMin(baseLine, 0x7FFF) << 16);
    }
    return i;
}

void CalcTextSize(TKWHTMLData *Data)
{
    int width = 0, height = 0;
    // Break items hold the totals of their lines, so the others are skipped. The width is that of
    // the widest line. Using as_const keeps the loop from detaching the shared list.
    for (const TKWHTMLItem *item : std::as_const(Data->FArray)) {
        if (!item->IsLineBreak())
            continue;
        width = qMax(width, int(item->FWidth));
        height += item->FHeight + Data->FLineGap;
    }
    Data->FTextSize = QSize(width, height);
}

void LayoutData(TKWHTMLData *Data)
{
    int i = 0;
    const int n = int(Data->FArray.size());
    while (i < n)
        i = LayoutLine(Data, i);
    // Has to come last, since it adds up the sizes that LayoutLine has just stored.
    CalcTextSize(Data);
}

int LineStartX(const TKWHTMLBreakItem *line, int areaWidth)
{
    // In an area of 200, a line of 120 starts at 79 when aligned right (2) and at 39 when centred
    // (1). A line wider than the area is treated as exactly filling it, so its start is not pushed
    // far to the left. In other cases the line starts at its indent.
    switch (line->Alignment()) {
    case 2:
        return qMax(areaWidth, int(line->FWidth)) - line->FWidth - 1;
    case 1:
        return (qMax(areaWidth, int(line->FWidth)) - line->FWidth - 1) / 2;
    default:
        return line->FIndent;
    }
}

TKWHTMLItem *ItemAt(TKWHTMLData *Data, QPoint Point, QPoint SrcPoint, KWRect R)
{
    if (!Data)
        return nullptr;
    // Converts to document coordinates by adding the scroll offset. The left and top of R are not
    // subtracted, so Point must be relative to the text origin.
    const int x = Point.x() + SrcPoint.x();
    const int y = Point.y() + SrcPoint.y();
    // A rectangle without width stands for the area of the last PaintData call.
    if (R.Width() == 0)
        R = Data->FRect;
    const int Wh = R.Right - R.Left;
    const QList<TKWHTMLItem *> &a = Data->FArray;
    const int n = int(a.size());
    int lineTop = 0;
    int s = -1;
    for (int i = 0; i < n; ++i) {
        if (!a.at(i)->IsLineBreak())
            continue;
        // Picks the first line whose bottom lies below y. A point under the last line finds none
        // and the result is null.
        if (lineTop + a.at(i)->FHeight > y) {
            s = i;
            break;
        }
        lineTop += a.at(i)->FHeight;
    }
    if (s < 0)
        return nullptr;
    auto *line = static_cast<TKWHTMLBreakItem *>(a.at(s));
    const int lineBottom = lineTop + line->FHeight;
    int sx = LineStartX(line, Wh);
    for (int i = s + 1; i < n && !a.at(i)->IsLineBreak(); ++i) {
        TKWHTMLItem *item = a.at(i);
        int h = item->FHeight;
        int dummy;
        // LayoutLine enlarged FHeight of shifted runs to make room for the shift, so the plain
        // height is measured again here.
        if (item->FItemType == hitChar && (item->IsSub() || item->IsSuper()))
            h = item->GetHeight(dummy);
        // A superscript is hit where it is drawn, half its height up. With the line bottom at 20
        // and a height of 12, it covers y from 2 to 14.
        const int sh = item->FItemType == hitChar && item->IsSuper() ? h / 2 : 0;
        // Both edges are inclusive, so on a shared border the earlier item wins.
        if (sx <= x && x <= sx + item->FWidth && lineBottom - h - sh <= y && y <= lineBottom - sh)
            return item;
        // Follows the rule of LayoutLine for absolute indents; the two must stay in step or hits
        // drift away from the text.
        if (item->FItemType == hitIndent && (item->FBoolState & kwAbsPosBit))
            sx = item->FWidth;
        else
            sx += item->FWidth;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Drawing helpers

void FillGradient(QPainter &painter, TColor C1, TColor C2, bool Flag, const KWRect &Rect, int Steps, TColor Border)
{
    for (const KWGradientBand &band : GradientBands(C1, C2, Flag, Rect, Steps))
        painter.fillRect(band.Rect.ToQRect(), ToQColor(band.Color));
    if (Border != clNone && !Rect.IsEmpty()) {
        painter.save();
        painter.setPen(QPen(ToQColor(Border), 0));
        painter.setBrush(Qt::NoBrush);
        // A rectangle drawn with a pen covers one pixel more than its width and height, hence the
        // minus 1.
        painter.drawRect(QRect(Rect.Left, Rect.Top, Rect.Width() - 1, Rect.Height() - 1));
        painter.restore();
    }
}

void DrawEtchedLine(QPainter &painter, KWRect Rect, TColor C1, int Thickness, TColor C2)
{
    if (Thickness <= 0)
        return;
    // For the thin form the second colour goes on the last row: with top 10 and bottom 12, C1
    // fills row 10 and C2 row 11.
    Rect.Bottom -= 1;
    if (Thickness == 1) {
        // A line drawn to right - 1 leaves its end point out.
        const int w = Rect.Right - 1 - Rect.Left;
        if (w > 0) {
            painter.fillRect(QRect(Rect.Left, Rect.Top, w, 1), ToQColor(C1));
            if (C2 != C1)
                painter.fillRect(QRect(Rect.Left, Rect.Bottom, w, 1), ToQColor(C2));
        }
        return;
    }
    const int w = Rect.Width();
    if (w <= 0)
        return;
    // The bands lie below each other without overlap: with top 10 and thickness 3, C1 fills rows
    // 10 to 12 and C2 rows 13 to 15. Equal colours give a single band.
    if (C2 != C1)
        painter.fillRect(QRect(Rect.Left, Rect.Top + Thickness, w, Thickness), ToQColor(C2));
    painter.fillRect(QRect(Rect.Left, Rect.Top, w, Thickness), ToQColor(C1));
}

void DrawTransparentBitmap(QPainter &painter, const QImage &image, const KWRect &source, QPoint at)
{
    // Only the part of the source that the bitmap really has is copied.
    const QRect src = source.ToQRect().intersected(image.rect());
    if (image.isNull() || src.isEmpty())
        return;
    // The conversion guarantees 32-bit pixels, which the QRgb access to the scan lines depends on.
    QImage part = image.copy(src).convertToFormat(QImage::Format_ARGB32);
    // The bottom left pixel of the whole image, not of the copied part, is the transparent colour.
    // Alpha is forced to opaque on both sides, so only red, green and blue are compared.
    const QRgb key = image.pixel(0, image.height() - 1) | 0xFF000000u;
    for (int y = 0; y < part.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(part.scanLine(y));
        for (int x = 0; x < part.width(); ++x)
            if ((line[x] | 0xFF000000u) == key)
                line[x] = 0;
    }
    // If the source began outside the image, the part moves by the amount cut off, so a source
    // left of -3 draws 3 pixels further right.
    painter.drawImage(at + (src.topLeft() - QPoint(source.Left, source.Top)), part);
}

// ---------------------------------------------------------------------------------------------
// Painting

namespace {

// Walks the item list once, carrying the pen position along. x and lineTop are document
// coordinates; subtracting Src applies the scroll offset and adding O moves to the painter's
// origin. Run does not reset lineTop or line, so an object serves for one pass only.
class DataPainter
{
public:
    DataPainter(TKWHTMLRender *render, TKWHTMLData *data, QPainter &p, QPoint src, KWRect ar,
                const TKWPaintColors &colors, KWRect clip, QPoint origin, KWRect drawArea)
        : R(render), D(data), P(p), Src(src), AR(ar), C(colors), Clip(clip), O(origin), Area(drawArea)
    {
    }
    void Run();

private:
    void TextRun(TKWHTMLItem *item, int index);
    void Marker(TKWHTMLBreakItem *item);
    void Control(TKWHTMLItem *item, TKWHTMLItem *prev);
    // Uses the Qt measurer directly, because the IKWTextMeasurer interface supplies sizes but no
    // QFont.
    QFont FontFor(const TKWFontSpec &fontSpec) { return R->QtMeasurer()->Font(fontSpec); }
    int RunTop(TKWHTMLItem *item)
    {
        int top = lineTop - Src.y();
        if (item->IsSuper() || item->IsSub()) {
            int dummy;
            // Measures again instead of reading FHeight, which already includes the room for the
            // shift. The half and the quarter match the shifts in LayoutLine.
            const int gh = item->GetHeight(dummy);
            if (item->IsSuper())
                top -= gh / 2;
            else
                top += gh / 4;
        }
        return top;
    }

    TKWHTMLRender *R;
    TKWHTMLData *D;
    QPainter &P;
    QPoint Src;
    KWRect AR;
    TKWPaintColors C;
    KWRect Clip;
    QPoint O;
    KWRect Area;
    TColor B0 = clNone;
    int W = 0;
    int x = 0;
    int lineTop = 0;
    TKWHTMLBreakItem *line = nullptr;
    // Index of the last control in the current line, or -1 if it has none; TextRun uses it to
    // place text standing before a control.
    int lastControlInLine = -1;
};

void DataPainter::Run()
{
    W = AR.Right - AR.Left + 1;
    const QList<TKWHTMLItem *> &a = D->FArray;
    const int n = int(a.size());
    TKWHTMLItem *prevTextOrPara = nullptr;
    for (int i = 0; i < n; ++i) {
        TKWHTMLItem *item = a.at(i);
        bool record = true;
        // The background covers the whole Area and is painted when the body item is reached, so
        // items after it draw on top. The number of steps is a third of the side: a vertical
        // gradient 300 high gets 100.
        if (item->FItemType == hitBody && item->FBgColor1 != clNone) {
            FillGradient(P, item->FBgColor1, item->FBgColor2, item->FBgVertical, Area,
                         item->FBgVertical ? AR.Height() / 3 : AR.Width() / 3, item->FBorderColor);
        }
        if (item->IsLineBreak()) {
            // The height belongs to the line just finished, so it is added before line moves on to
            // the new break.
            if (line)
                lineTop += line->FHeight;
            // Nothing further down can be visible, so the walk ends. With a height of 100 and a
            // scroll offset of 50, it stops at a line starting beyond 151.
            if (AR.Height() + 1 + Src.y() < lineTop)
                break;
            line = static_cast<TKWHTMLBreakItem *>(item);
            x = LineStartX(line, W);
            lastControlInLine = -1;
            for (int j = i + 1; j < n && !a.at(j)->IsLineBreak(); ++j)
                if (a.at(j)->FItemType == hitControl)
                    lastControlInLine = j;
            // Must follow the setting of x, since a number moves x on and the text of the item
            // starts after it.
            if (item->FItemType == hitLI)
                Marker(line);
        } else {
            switch (item->FItemType) {
            case hitIndent:
                if (item->FBoolState & kwAbsPosBit)
                    x = item->FWidth;
                else
                    x += item->FWidth;
                break;
            case hitBitmap: {
                QImage img;
                R->HandleImage(item->FText, img);
                // A missing image draws nothing, but its width is still added to x below, so the
                // items after it keep their place.
                if (!img.isNull() && line) {
                    // An image with its own alpha channel needs no colour key and is scaled into
                    // its box at the bottom of the line. The keyed form is drawn unscaled from the
                    // top of the line.
                    if (item->FTransparent && !img.hasAlphaChannel()) {
                        DrawTransparentBitmap(P, img, {0, 0, item->FWidth, item->FHeight - D->FLineGap},
                                              QPoint(O.x() + x - Src.x(), O.y() + lineTop - Src.y() + D->FLineGap));
                    } else {
                        const QRect target(O.x() + x - Src.x(), O.y() + lineTop + line->FHeight - item->FHeight - Src.y() + D->FLineGap,
                                           item->FWidth, item->FHeight);
                        P.drawImage(target, img);
                    }
                }
                x += item->FWidth + 1;
                break;
            }
            case hitHR: {
                if (!line)
                    break;
                const int left = x - Src.x();
                const int top = lineTop - Src.y() + line->FHeight / 2;
                // A rule of width 0 runs to the right edge of the area, or of the line if that is
                // wider.
                const int right = item->FWidth != 0 ? left + item->FWidth : qMax(int(line->FWidth), W);
                DrawEtchedLine(P, KWRect{left, top, right, top + 2}.Translated(O.x(), O.y()), item->FBgColor1,
                               item->FHeight2, item->FBgColor2);
                break;
            }
            case hitInput: {
                if (!line)
                    break;
                const int top = lineTop - Src.y() + line->FHeight - item->FHeight + D->FLineGap;
                const KWRect box = KWRect{x - Src.x(), top, x - Src.x() + item->FWidth, top + item->FHeight - D->FLineGap}
                                       .Translated(O.x(), O.y());
                // An input without a painter stays invisible but still takes up its width.
                if (auto *input = dynamic_cast<TKWHTMLInputItem *>(item); input && input->Painter())
                    input->Painter()->PaintTo(P, box);
                x += item->FWidth;
                break;
            }
            case hitControl:
                Control(item, prevTextOrPara);
                break;
            case hitChar: case hitVar:
                if (line)
                    TextRun(item, i);
                x += item->FWidth;
                break;
            default:
                break;
            }
        }
        // Items in a line that ends above the visible top keep the position stored earlier.
        if (line && lineTop + line->FHeight < Src.y())
            record = false;
        if (record) {
            item->FLeft = x;
            item->FTop = lineTop;
        }
        if (item->FItemType == hitChar || item->FItemType == hitPara)
            prevTextOrPara = item;
    }
}

void DataPainter::TextRun(TKWHTMLItem *item, int index)
{
    TColor bg, fg;
    TFontStyles style = item->FontStyle;
    if (item == D->FSelectedItem) {
        bg = C.UseOverColors ? C.SelBkColor : D->FHighlightBgColor;
        fg = C.UseOverColors ? C.SelColor : D->FHighlightColor;
    } else {
        // The override colours apply only to items whose FFntCnt is 0; the others keep their own
        // colours.
        const bool over = C.UseOverColors && item->FFntCnt == 0;
        bg = over ? C.BkColor : item->FontBgColor;
        fg = over ? C.Color : item->FontColor;
        if (item->IsLink()) {
            // The link style replaces the item's style completely. A font colour set on the item
            // wins over the general link colour.
            style = D->FLinkStyle;
            fg = item->FontColor != clNone ? item->FontColor : D->FLinkColor;
        }
    }
    // Comes after the colour choice, so selected text and links are adjusted as well.
    if (C.AdjustFromColor != clNone)
        fg = ContrastColor(fg, C.AdjustFromColor);
    TKWFontSpec fontSpec = ItemFont(item);
    fontSpec.Style = style;
    const QFont f = FontFor(fontSpec);
    // Text before a control in the same line uses its own height and so stays near the top of the
    // line; other text is placed by the full line height.
    const int h = lastControlInLine > index ? int(item->FHeight) : int(line->FHeight);
    // drawText expects the base line and not the top: with top 0, height 16 and an offset of 3,
    // the text stands on y = 13.
    const QPoint at(O.x() + x - Src.x(), O.y() + RunTop(item) + h - line->BaseLineOffset());
    P.setFont(f);
    if (bg != clNone) {
        const QFontMetrics fm(f);
        P.fillRect(QRect(at.x(), at.y() - fm.ascent(), fm.horizontalAdvance(item->FText), fm.ascent() + fm.descent()),
                   ToQColor(bg));
    }
    P.setPen(ToQColor(fg));
    P.drawText(at, item->FText);
}

void DataPainter::Marker(TKWHTMLBreakItem *item)
{
    const int m = item->GetWidth();
    const int baseline = line->BaseLineOffset();
    const int left = x - Src.x() - m - 1 + O.x();
    const int right = x - Src.x() - 1 + O.x();
    // With a line height of 16, a base line offset of 3 and a marker of 6, this gives (16 - 3 - 6)
    // / 2 + 3 = 6 below the line's top.
    const int top = (line->FHeight - baseline - m) / 2 + lineTop - Src.y() + baseline + O.y();
    const int bottom = top + m;
    const TColor markerColor = C.UseOverColors && item->FFntCnt == 0 ? C.Color : item->FontColor;
    // A number above 0 gives a numbered item, anything else a bullet. The bullet sits to the left
    // of x and leaves x unchanged.
    if (item->FListItemN > 0) {
        // The number takes the list item's own font, not whatever the previous run left, and a
        // blank's width keeps it apart from the text.
        const QString text = QString::number(item->FListItemN) + QLatin1Char('.');
        const QFont f = FontFor(ItemFont(item));
        const QFontMetrics fm(f);
        const QPoint at(O.x() + x - Src.x(), O.y() + RunTop(item) + line->FHeight - baseline);
        P.setFont(f);
        if (B0 != clNone)
            P.fillRect(QRect(at.x(), at.y() - fm.ascent(), fm.horizontalAdvance(text), fm.height()), ToQColor(B0));
        P.setPen(ToQColor(item->FontColor));
        P.drawText(at, text);
        x += fm.horizontalAdvance(text) + fm.horizontalAdvance(QLatin1Char(' '));
    } else {
        P.save();
        P.setPen(ToQColor(markerColor));
        P.setBrush(ToQColor(markerColor));
        P.drawEllipse(QRect(left - 5, top, right - left - 1, bottom - top - 1));
        P.restore();
    }
}

void DataPainter::Control(TKWHTMLItem *item, TKWHTMLItem *prev)
{
    QWidget *host = R->Control();
    if (!host)
        return;
    auto *ci = dynamic_cast<TKWHTMLControlItem *>(item);
    try {
        const int rl = x - Src.x();
        const int rt = lineTop - Src.y() + D->FLineGap;
        if (ci && ci->Control()) {
            QWidget *control = ci->Control();
            QPoint pos(rl + D->FHOffset, rt + D->FVOffset);
            // The widget is a child of the host and not part of the painted image, so its position
            // needs the host's own offset and padding.
            if (IKWHTMLControl *h = R->Host()) {
                pos += h->GetContentOffset();
                pos += QPoint(h->GetPadding().left(), h->GetPadding().top());
            }
            // The widget's current size wins; the size from layout is used only when a side is 0.
            const int w = control->width() > 0 ? control->width() : item->FWidth;
            const int hgt = control->height() > 0 ? control->height() : item->FHeight;
            bool visible = pos.x() <= Clip.Right && pos.y() <= Clip.Bottom;
            // The preview draws a dashed frame with the object name and leaves the real widget
            // where it is.
            if (R->EditorPreview()) {
                P.save();
                P.setPen(QPen(QColor(0x80, 0x80, 0x80), 0, Qt::DashLine));
                P.setBrush(Qt::NoBrush);
                P.drawRect(QRect(pos, QSize(w - 1, hgt - 1)));
                P.drawText(QPoint(pos.x() + 2, pos.y() + hgt - 2), control->objectName());
                P.restore();
            } else {
                IKWHTMLControl *h = R->Host();
                // Moving or showing a child can make the host react, so its updates are locked
                // until the widget is in place.
                if (h)
                    h->LockUpdating();
                int px = pos.x(), py = pos.y();
                // The callback may change px and py, so it has to run before setGeometry. The
                // visibility callback likewise gets the computed value and can overrule it before
                // setVisible.
                if (R->OnAdjustControlPosition)
                    R->OnAdjustControlPosition(R, control, prev, px, py);
                control->setGeometry(px, py, w, hgt);
                if (R->OnSetControlVisibility)
                    R->OnSetControlVisibility(R, control, prev, visible);
                control->setVisible(visible);
                if (h)
                    h->UnlockUpdating();
            }
        }
        x += item->FWidth;
    } catch (const std::exception &) {
        // A control that cannot be placed is skipped.
    }
}

} // namespace

void PaintData(TKWHTMLRender *render, TKWHTMLData *Data, QPainter &painter, QPoint SrcPoint, KWRect AR,
               const TKWPaintColors &colors, KWRect ClipRect, bool doubleBuffered)
{
    if (!Data || AR.IsEmpty())
        return;
    // Remembered for ItemAt; an empty area returns earlier and leaves the old rectangle in force.
    Data->FRect = AR;
    if (doubleBuffered) {
        QImage buffer(AR.Width() + 1, AR.Height() + 1, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined content. Filling it with transparency lets what is already on
        // the target show through around the text.
        buffer.fill(Qt::transparent);
        {
            // The inner block ends this painter before the buffer is drawn, so the image is no
            // longer being painted on when it is read.
            QPainter bp(&buffer);
            bp.setFont(painter.font());
            DataPainter dp(render, Data, bp, SrcPoint, AR, colors, ClipRect, QPoint(0, 0),
                           KWRect{0, 0, buffer.width(), buffer.height()});
            dp.Run();
        }
        painter.drawImage(QPoint(AR.Left, AR.Top), buffer);
    } else {
        // Without a buffer the origin is the corner of AR itself; the buffer starts at 0, 0 and is
        // moved there afterwards.
        DataPainter dp(render, Data, painter, SrcPoint, AR, colors, ClipRect, QPoint(AR.Left, AR.Top), AR);
        dp.Run();
    }
}
