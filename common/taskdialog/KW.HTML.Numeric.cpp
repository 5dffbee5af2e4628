#include "common/taskdialog/KW.HTML.Numeric.h"

#include <QGuiApplication>
#include <QPalette>

#include <cmath>
#include <limits>

namespace {

struct IdentEntry
{
    const char *name;
    TColor color;
};

const IdentEntry kIdents[] = {
    {"clBlack", 0x000000}, {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000}, {"clPurple", 0x800080}, {"clTeal", 0x808000}, {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF}, {"clLime", 0x00FF00}, {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000}, {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
    {"clScrollBar", SystemColor(0)}, {"clBackground", SystemColor(1)}, {"clActiveCaption", SystemColor(2)},
    {"clInactiveCaption", SystemColor(3)}, {"clMenu", SystemColor(4)}, {"clWindow", SystemColor(5)},
    {"clWindowFrame", SystemColor(6)}, {"clMenuText", SystemColor(7)}, {"clWindowText", SystemColor(8)},
    {"clCaptionText", SystemColor(9)}, {"clActiveBorder", SystemColor(10)}, {"clInactiveBorder", SystemColor(11)},
    {"clAppWorkSpace", SystemColor(12)}, {"clHighlight", SystemColor(13)}, {"clHighlightText", SystemColor(14)},
    {"clBtnFace", SystemColor(15)}, {"clBtnShadow", SystemColor(16)}, {"clGrayText", SystemColor(17)},
    {"clBtnText", SystemColor(18)}, {"clInactiveCaptionText", SystemColor(19)}, {"clBtnHighlight", SystemColor(20)},
    {"cl3DDkShadow", SystemColor(21)}, {"cl3DLight", SystemColor(22)}, {"clInfoText", SystemColor(23)},
    {"clInfoBk", SystemColor(24)}, {"clHotLight", SystemColor(26)}, {"clGradientActiveCaption", SystemColor(27)},
    {"clGradientInactiveCaption", SystemColor(28)}, {"clMenuHighlight", SystemColor(29)},
    {"clMenuBar", SystemColor(30)}, {"clNone", clNone}, {"clDefault", clDefault},
};

// Classic light desktop colours, used where no application palette answers.
TColor DefaultSystemColor(int index)
{
    switch (index) {
    case 5: return 0xFFFFFF;                 // window
    case 8: case 7: case 9: case 18: case 23: return 0x000000;
    case 13: return RGBColor(0x33, 0x99, 0xFF);
    case 14: return 0xFFFFFF;
    case 15: case 4: case 30: return RGBColor(0xF0, 0xF0, 0xF0);
    case 16: return RGBColor(0xA0, 0xA0, 0xA0);
    case 17: return RGBColor(0x6D, 0x6D, 0x6D);
    case 20: return 0xFFFFFF;
    case 21: return RGBColor(0x69, 0x69, 0x69);
    case 22: return RGBColor(0xE3, 0xE3, 0xE3);
    case 24: return RGBColor(0xFF, 0xFF, 0xE1);
    case 26: return RGBColor(0x00, 0x66, 0xCC);
    default: return RGBColor(0xC0, 0xC0, 0xC0);
    }
}

bool PaletteColor(int index, QColor &out)
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QPalette pal = QGuiApplication::palette();
    switch (index) {
    case 5: out = pal.color(QPalette::Active, QPalette::Base); return true;
    case 8: out = pal.color(QPalette::Active, QPalette::WindowText); return true;
    case 13: out = pal.color(QPalette::Active, QPalette::Highlight); return true;
    case 14: out = pal.color(QPalette::Active, QPalette::HighlightedText); return true;
    case 15: out = pal.color(QPalette::Active, QPalette::Button); return true;
    case 16: out = pal.color(QPalette::Active, QPalette::Dark); return true;
    case 17: out = pal.color(QPalette::Disabled, QPalette::Text); return true;
    case 18: out = pal.color(QPalette::Active, QPalette::ButtonText); return true;
    case 20: out = pal.color(QPalette::Active, QPalette::Light); return true;
    case 21: out = pal.color(QPalette::Active, QPalette::Shadow); return true;
    case 22: out = pal.color(QPalette::Active, QPalette::Midlight); return true;
    case 23: out = pal.color(QPalette::Active, QPalette::ToolTipText); return true;
    case 24: out = pal.color(QPalette::Active, QPalette::ToolTipBase); return true;
    case 26: out = pal.color(QPalette::Active, QPalette::Link); return true;
    default: return false;
    }
}

int ClampByte(int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); }

} // namespace

TColor ColorToRGB(TColor c)
{
    if (c == clNone || c == clDefault)
        return clBlack;
    if (!IsSystemColor(c))
        return c & 0xFFFFFF;
    const int index = c & 0xFF;
    QColor q;
    if (PaletteColor(index, q))
        return RGBColor(q.red(), q.green(), q.blue());
    return DefaultSystemColor(index);
}

QColor ToQColor(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    return QColor(RedOf(rgb), GreenOf(rgb), BlueOf(rgb));
}

TColor FromQColor(const QColor &c) { return RGBColor(c.red(), c.green(), c.blue()); }

bool IdentToColor(const QString &ident, TColor &color)
{
    for (const IdentEntry &e : kIdents) {
        if (ident.compare(QLatin1String(e.name), Qt::CaseInsensitive) == 0) {
            color = e.color;
            return true;
        }
    }
    return false;
}

QString ColorToIdent(TColor color)
{
    for (const IdentEntry &e : kIdents)
        if (e.color == color)
            return QLatin1String(e.name);
    return {};
}

int MulDiv(int a, int b, int c)
{
    if (c == 0)
        return -1;
    const qint64 p = qint64(a) * qint64(b);
    const bool negative = (p < 0) != (c < 0);
    const quint64 up = quint64(p < 0 ? -p : p);
    const quint64 uc = quint64(c < 0 ? -qint64(c) : qint64(c));
    const quint64 q = (up + uc / 2) / uc;
    if (q > quint64(std::numeric_limits<int>::max()))
        return -1;
    return negative ? -int(q) : int(q);
}

int RoundHalfEven(double x)
{
    const double f = std::floor(x);
    const double diff = x - f;
    double r;
    if (diff > 0.5)
        r = f + 1;
    else if (diff < 0.5)
        r = f;
    else
        r = std::fmod(f, 2.0) == 0.0 ? f : f + 1;
    return int(r);
}

bool TryStrToInt(const QString &text, int &value)
{
    int i = 0;
    const int n = int(text.size());
    while (i < n && text.at(i) == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    int base = 10;
    if (i < n && text.at(i) == QLatin1Char('$')) {
        base = 16;
        ++i;
    } else if (i + 1 < n && text.at(i) == QLatin1Char('0')
               && (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
        base = 16;
        i += 2;
    }
    if (i >= n)
        return false;
    qint64 acc = 0;
    for (; i < n; ++i) {
        const int d = QChar(text.at(i)).isDigit() && text.at(i).unicode() < 128
                          ? text.at(i).unicode() - '0'
                          : (base == 16 && text.at(i).toLower() >= QLatin1Char('a') && text.at(i).toLower() <= QLatin1Char('f')
                                 ? text.at(i).toLower().unicode() - 'a' + 10
                                 : -1);
        if (d < 0)
            return false;
        acc = acc * base + d;
        // A hex literal may fill all 32 bits; a decimal one must fit the signed range.
        const qint64 limit = base == 16 ? qint64(0xFFFFFFFFLL) : qint64(std::numeric_limits<int>::max()) + (negative ? 1 : 0);
        if (acc > limit)
            return false;
    }
    qint64 v = negative ? -acc : acc;
    if (base == 16 && !negative && v > std::numeric_limits<int>::max())
        v -= 0x100000000LL;
    value = int(v);
    return true;
}

int StrToIntDef(const QString &text, int def)
{
    int v;
    return TryStrToInt(text, v) ? v : def;
}

bool TryHexToInt(const QString &text, int &value)
{
    QString t = text.trimmed();
    bool negative = false;
    if (!t.isEmpty() && (t.at(0) == QLatin1Char('-') || t.at(0) == QLatin1Char('+'))) {
        negative = t.at(0) == QLatin1Char('-');
        t.remove(0, 1);
    }
    if (t.startsWith(QLatin1Char('$')))
        t.remove(0, 1);
    if (t.isEmpty() || t.size() > 16)
        return false;
    bool ok = false;
    const qulonglong v = t.toULongLong(&ok, 16);
    if (!ok || t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-')))
        return false;
    const qint64 sv = negative ? -qint64(v) : qint64(v);
    value = int(quint32(quint64(sv) & 0xFFFFFFFFu));
    return true;
}

int ColorLuminance(TColor c)
{
    const TColor rgb = ColorToRGB(c);
    const int r = RedOf(rgb), g = GreenOf(rgb), b = BlueOf(rgb);
    const int mx = qMax(r, qMax(g, b));
    const int mn = qMin(r, qMin(g, b));
    return RoundHalfEven(((mx + mn) * 252.0 + 255.0) / 510.0);
}

TColor LightenColor(TColor c, int percent)
{
    const TColor rgb = ColorToRGB(c);
    auto ch = [percent](int v) { return ClampByte(v + MulDiv(255 - v, percent, 100)); };
    return RGBColor(ch(RedOf(rgb)), ch(GreenOf(rgb)), ch(BlueOf(rgb)));
}

TColor DarkenColor(TColor c, int percent)
{
    const TColor rgb = ColorToRGB(c);
    auto ch = [percent](int v) { return ClampByte(v - RoundHalfEven((255 - v) * percent / 100.0)); };
    return RGBColor(ch(RedOf(rgb)), ch(GreenOf(rgb)), ch(BlueOf(rgb)));
}

TColor ContrastColor(TColor c, TColor background)
{
    return ColorLuminance(background) > 160 ? DarkenColor(c, 50) : LightenColor(c, 50);
}

QList<KWGradientBand> GradientBands(TColor c1, TColor c2, bool sideBySide, const KWRect &rect, int steps)
{
    if (steps <= 0)
        steps = 1;
    if (c2 == clNone)
        c2 = c1;
    c1 = ColorToRGB(c1);
    c2 = ColorToRGB(c2);
    if (c1 == c2)
        return {{rect, c1}};
    QList<KWGradientBand> bands;
    bands.reserve(steps);
    const double b = double(sideBySide ? rect.Width() : rect.Height()) / steps;
    for (int i = 0; i < steps; ++i) {
        auto ch = [&](int v1, int v2) { return v1 + RoundHalfEven(double(i) * (v2 - v1) / steps); };
        const TColor col = RGBColor(ch(RedOf(c1), RedOf(c2)), ch(GreenOf(c1), GreenOf(c2)), ch(BlueOf(c1), BlueOf(c2)));
        KWRect r = rect;
        const int start = RoundHalfEven(i * b);
        if (sideBySide) {
            r.Left = rect.Left + start;
            r.Right = qMin(rect.Right, r.Left + int(std::trunc(b)) + 1);
        } else {
            r.Top = rect.Top + start;
            r.Bottom = qMin(rect.Bottom, r.Top + int(std::trunc(b)) + 1);
        }
        bands.append({r, col});
    }
    return bands;
}
