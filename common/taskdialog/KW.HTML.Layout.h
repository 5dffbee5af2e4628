#pragma once
// Measuring, line layout, hit testing and painting of a parsed HTML document.
#include "common/taskdialog/KW.HTML.h"

#include <QFont>
#include <QHash>
#include <QPoint>

class QPainter;

// The font of one measurement or paint. Height follows the classic convention: negative is the
// character height in pixels, positive the cell height.
struct TKWFontSpec
{
    QString Name;
    int Height = -11;
    TFontStyles Style = 0;
    bool operator==(const TKWFontSpec &) const = default;
};
size_t qHash(const TKWFontSpec &fontSpec, size_t seed = 0);

struct TKWTextMetric
{
    int Height = 0;       // ascent + descent
    int Descent = 0;
    int AveCharWidth = 0;
    int MaxCharWidth = 0;
};

// Measures text for the layout; tests supply a fake one.
class IKWTextMeasurer
{
public:
    virtual ~IKWTextMeasurer() = default;
    // Advance width of text on one line.
    virtual int TextWidth(const TKWFontSpec &font, const QString &text) = 0;
    virtual TKWTextMetric Metrics(const TKWFontSpec &font) = 0;
};

// Measures with Qt's font metrics; fonts are built once per font description.
class TKWQtTextMeasurer : public IKWTextMeasurer
{
public:
    int TextWidth(const TKWFontSpec &font, const QString &text) override;
    TKWTextMetric Metrics(const TKWFontSpec &font) override;
    QFont Font(const TKWFontSpec &font);

private:
    struct Entry
    {
        QFont font;
        TKWTextMetric metric;
    };
    const Entry &Lookup(const TKWFontSpec &fontSpec);
    QHash<TKWFontSpec, Entry> FCache;
};

// Font of an item for measuring and painting (sub/superscript runs two units smaller).
TKWFontSpec ItemFont(const TKWHTMLItem *item, bool fullHeight = false);

// Measures every item and breaks the list into lines; sets the document's text size.
void LayoutData(TKWHTMLData *Data);
// Lays out the line starting at index s; returns the index after the line.
int LayoutLine(TKWHTMLData *Data, int s);
void CalcTextSize(TKWHTMLData *Data);
// Start x of a line for the given area width.
int LineStartX(const TKWHTMLBreakItem *line, int areaWidth);
// The item under Point (content shifted by SrcPoint) in rectangle R; line breaks are never hit.
TKWHTMLItem *ItemAt(TKWHTMLData *Data, QPoint Point, QPoint SrcPoint, KWRect R);

// Colours and switches of one paint.
struct TKWPaintColors
{
    bool UseOverColors = false;
    TColor Color = 0;
    TColor BkColor = 0;
    TColor SelColor = 0;
    TColor SelBkColor = 0;
    TColor AdjustFromColor = clNone;
};

// Paints the document into AR of the painter (double-buffered through an image when asked).
void PaintData(TKWHTMLRender *render, TKWHTMLData *Data, QPainter &painter, QPoint SrcPoint, KWRect AR,
               const TKWPaintColors &colors, KWRect ClipRect, bool doubleBuffered);

// Drawing helpers.
void FillGradient(QPainter &painter, TColor C1, TColor C2, bool Flag, const KWRect &Rect, int Steps, TColor Border);
void DrawEtchedLine(QPainter &painter, KWRect Rect, TColor C1, int Thickness, TColor C2);
void DrawTransparentBitmap(QPainter &painter, const QImage &image, const KWRect &source, QPoint at);
