#pragma once
// Exact numeric rules of the HTML engine: integer rounding the way the markup's numbers were
// always computed, colour values in BGR layout and rectangles with exclusive right/bottom edges.
#include <QColor>
#include <QRect>
#include <QString>
#include <QtGlobal>

// A colour value: 0x00BBGGRR for plain colours; 0xFF0000nn for system colour nn; clNone / clDefault.
using TColor = qint32;

constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clGray = 0x808080;

constexpr TColor SystemColor(int index) { return TColor(0xFF000000u | unsigned(index)); }
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowText = SystemColor(8);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnFace = SystemColor(15);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clBtnHighlight = SystemColor(20);

constexpr TColor RGBColor(int r, int g, int b) { return TColor((b & 0xFF) << 16 | (g & 0xFF) << 8 | (r & 0xFF)); }
constexpr int RedOf(TColor c) { return c & 0xFF; }
constexpr int GreenOf(TColor c) { return (c >> 8) & 0xFF; }
constexpr int BlueOf(TColor c) { return (c >> 16) & 0xFF; }
constexpr bool IsSystemColor(TColor c) { return (quint32(c) & 0xFF000000u) == 0xFF000000u; }

// Resolves a system colour through the application palette (fixed defaults without one); plain
// colours come back unchanged. clNone and clDefault give black.
TColor ColorToRGB(TColor c);
QColor ToQColor(TColor c);
TColor FromQColor(const QColor &c);

// Colour identifiers such as "clRed", "clBtnFace" (case-insensitive).
bool IdentToColor(const QString &ident, TColor &color);
QString ColorToIdent(TColor color); // empty when the value has no identifier

// (a * b) / c with a 64-bit product, rounded half away from zero; -1 when c is 0 or on overflow.
int MulDiv(int a, int b, int c);
// Nearest integer, halves to the even neighbour.
int RoundHalfEven(double x);
// Integer text as the markup reads it: blanks before, one sign, decimal digits or a '$'/"0x" hex
// number, nothing after. Anything else (also a value outside 32 bits) gives def.
int StrToIntDef(const QString &text, int def);
bool TryStrToInt(const QString &text, int &value);
// Hexadecimal text: surrounding blanks, one sign and an optional '$' are accepted.
bool TryHexToInt(const QString &text, int &value);

// Colour helpers of the painter.
int ColorLuminance(TColor c); // 0..252
TColor LightenColor(TColor c, int percent);
TColor DarkenColor(TColor c, int percent);
TColor ContrastColor(TColor c, TColor background);

// A rectangle whose Right and Bottom edges lie outside it.
struct KWRect
{
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    constexpr int Width() const { return Right - Left; }
    constexpr int Height() const { return Bottom - Top; }
    constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    QRect ToQRect() const { return QRect(Left, Top, Width(), Height()); }
    KWRect Translated(int dx, int dy) const { return {Left + dx, Top + dy, Right + dx, Bottom + dy}; }
    bool operator==(const KWRect &) const = default;
};

// One band of a gradient fill: its rectangle and colour.
struct KWGradientBand
{
    KWRect Rect;
    TColor Color;
};
// The bands that fill Rect from c1 to c2 in the given number of steps; side by side when
// sideBySide, else stacked. Equal colours give one band over the whole rectangle.
QList<KWGradientBand> GradientBands(TColor c1, TColor c2, bool sideBySide, const KWRect &rect, int steps);
