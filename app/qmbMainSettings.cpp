/*
 * Converts between the settings file's text and numbers and the typed values the window works
 * with. The readers give a missing key its default, and the writers use the same sections and
 * keys, so that a value comes back as it was written. Dates pass through one pair of functions for
 * formatting and parsing. Row colours take a second step when a row is drawn: a pair is picked by
 * the row's flags, then compared with the default pair for the same flags to decide what follows
 * the palette. Nothing is kept between calls; the caller owns the IniFile and saves it.
 */
#include "app/qmbMainSettings.h"

#include <algorithm>
#include "app/controls/FormatDateTime.h"
#include "platform/sql/OleDate.h"

#include "platform/ini/IniFile.h"
#include "platform/widgets/HotKeyEdit.h"

#include <QLocale>
#include <cmath>

namespace {
const QString kGeneral = QStringLiteral("General");
const QString kFilter = QStringLiteral("Filter");
const QString kColors = QStringLiteral("Colors");
// Day zero of OLE dates. A stored "12/30/1899" parses to exactly this value and so counts as no
// date at all.
const QDateTime kOleZero = WallClock(QDate(1899, 12, 30), QTime(0, 0));

// A date-time key: missing, unreadable or the zero date all mean "now".
QDateTime readDateTime(const IniFile &ini, const QString &key, const QDateTime &now)
{
    const QDateTime value = ParseSettingDateTime(ini.readString(kFilter, key));
    if (!value.isValid() || value == kOleZero)
        return WholeSeconds(now);   // the pickers show whole seconds and filter by what they show
    return value;
}
}

TRowColors ReadRowColors(const IniFile &ini)
{
    // The member initialisers of TRowColors are the only place the default colours are written
    // down; each key falls back to its own.
    const TRowColors def;
    TRowColors c;
    c.NormalItemsF = ini.readInteger(kColors, QStringLiteral("NormalItemsForegroundColor"), def.NormalItemsF);
    c.NormalItemsb = ini.readInteger(kColors, QStringLiteral("NormalItemsBackgroundColor"), def.NormalItemsb);
    c.HiddenItemsF = ini.readInteger(kColors, QStringLiteral("HiddenItemsForegroundColor"), def.HiddenItemsF);
    c.HiddenItemsB = ini.readInteger(kColors, QStringLiteral("HiddenItemsBackgroundColor"), def.HiddenItemsB);
    c.HiddenNPaidItemsF = ini.readInteger(kColors, QStringLiteral("HiddenNotPaidItemsForegroundColor"), def.HiddenNPaidItemsF);
    c.HiddenNPaidItemsB = ini.readInteger(kColors, QStringLiteral("HiddenNotPaidItemsBackgroundColor"), def.HiddenNPaidItemsB);
    c.NotPaidItemsF = ini.readInteger(kColors, QStringLiteral("NotPaidItemsForegroundColor"), def.NotPaidItemsF);
    c.NotPaidItemsB = ini.readInteger(kColors, QStringLiteral("NotPaidItemsBackgroundColor"), def.NotPaidItemsB);
    // Black on black for every row would hide the lists; such a file gets the defaults back.
    if (c.NormalItemsF == 0 && c.NormalItemsb == 0 && c.HiddenItemsF == 0 && c.HiddenItemsB == 0)
        c = def;
    return c;
}

void WriteRowColors(IniFile &ini, const TRowColors &c)
{
    ini.writeInteger(kColors, QStringLiteral("NormalItemsForegroundColor"), c.NormalItemsF);
    ini.writeInteger(kColors, QStringLiteral("NormalItemsBackgroundColor"), c.NormalItemsb);
    ini.writeInteger(kColors, QStringLiteral("HiddenItemsForegroundColor"), c.HiddenItemsF);
    ini.writeInteger(kColors, QStringLiteral("HiddenItemsBackgroundColor"), c.HiddenItemsB);
    ini.writeInteger(kColors, QStringLiteral("HiddenNotPaidItemsForegroundColor"), c.HiddenNPaidItemsF);
    ini.writeInteger(kColors, QStringLiteral("HiddenNotPaidItemsBackgroundColor"), c.HiddenNPaidItemsB);
    ini.writeInteger(kColors, QStringLiteral("NotPaidItemsForegroundColor"), c.NotPaidItemsF);
    ini.writeInteger(kColors, QStringLiteral("NotPaidItemsBackgroundColor"), c.NotPaidItemsB);
}

// The flags have a precedence. A row without bHide is always normal, whatever the other two say.
// With bHide, a false bPaidup wins over bPayable, so bHide and bPayable true with bPaidup false
// gives the NotPaidItems pair. The HiddenNPaidItems pair is reached only when all three are true.
TRowColorPair RowColorsFor(const TRowColors &c, bool bHide, bool bPayable, bool bPaidup)
{
    TRowColorPair p{c.NormalItemsF, c.NormalItemsb};
    if (!bHide)
        return p;
    if (bPayable)
        p = {c.HiddenNPaidItemsF, c.HiddenNPaidItemsB};
    else
        p = {c.HiddenItemsF, c.HiddenItemsB};
    // Tested last because it replaces the pair chosen just above.
    if (!bPaidup)
        p = {c.NotPaidItemsF, c.NotPaidItemsB};
    return p;
}

QColor WinColor(int value)
{
    // Red is the lowest byte, the reverse of the usual RRGGBB order. 32768 is 0x008000, giving red
    // 0, green 128, blue 0; 128 alone is a dark red.
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

TShownRowColors ShownRowColors(const TRowColors &colors, bool bHide, bool bPayable, bool bPaidup,
                               const QPalette &palette)
{
    const TRowColorPair chosen = RowColorsFor(colors, bHide, bPayable, bPaidup);
    // The default pair for the same flags is what "left at its default" is measured against. A
    // user who picks exactly the default value is therefore treated as not having chosen.
    const TRowColorPair standard = RowColorsFor(TRowColors(), bHide, bPayable, bPaidup);
    TShownRowColors shown;
    // Otherwise the background stays an invalid QColor, which tells the view to use its own.
    if (chosen.background != standard.background)
        shown.background = WinColor(chosen.background);
    shown.font = WinColor(chosen.font);
    // A chosen text colour is returned untouched, even where it is hard to read on the background.
    if (chosen.font != standard.font)
        return shown;
    // Readability is judged against what will really lie behind the text: the chosen background,
    // or the palette's base when there is none.
    const QColor under = shown.background.isValid() ? shown.background : palette.color(QPalette::Base);
    // Lightness runs from 0 to 255, so the upper half counts as a light background and needs no
    // change.
    if (under.lightness() >= 128)
        return shown;
    // The default texts are dark colours made for white; on a dark background black becomes the
    // palette's text and the others keep their hue, lightened.
    if (shown.font.lightness() == 0) {
        shown.font = palette.color(QPalette::Text);
    } else {
        const QColor hsl = shown.font.toHsl();
        // Only the lightness is raised, and only up to 180. The default 32768 is (0, 128, 0) with
        // lightness 64, so it becomes a light green; a text already lighter than 180 keeps its
        // value.
        shown.font = QColor::fromHsl(hsl.hslHue(), hsl.hslSaturation(), std::max(hsl.lightness(), 180));
    }
    return shown;
}

// Fractions of a second are not written. Five past two in the afternoon gives "14:05:00" after the
// date, while midnight gives the date alone, which the parser reads back as midnight.
QString FormatSettingDateTime(const QDateTime &value)
{
    const QString date = value.date().toString(QStringLiteral("MM/dd/yyyy"));
    if (value.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + value.time().toString(QStringLiteral("hh:mm:ss"));
}

QDateTime ParseSettingDateTime(const QString &text)
{
    const QString t = text.trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    const QString datePart = blank < 0 ? t : t.left(blank);
    const QDate date = QDate::fromString(datePart, QStringLiteral("MM/dd/yyyy"));
    if (!date.isValid())
        return {};
    if (blank < 0)
        return WallClock(date, QTime(0, 0));
    const QString timePart = t.mid(blank + 1).trimmed();
    const QLocale c = QLocale::c();
    // The forms are tried in turn and the first that fits wins. "14:05:00" fits the first;
    // "2:05:00 PM" fails the two 24-hour forms and is read as 14:05:00 by the third. The C locale
    // keeps AM and PM independent of the user's language.
    for (const char *form : {"hh:mm:ss", "h:mm:ss", "h:mm:ss AP", "h:mm:ss ap", "hh:mm", "h:mm AP"}) {
        const QTime time = c.toTime(timePart, QString::fromLatin1(form));
        if (time.isValid())
            return WallClock(date, time);
    }
    // A good date with an unreadable time is rejected as a whole, not taken as midnight;
    // readDateTime then falls back to now.
    return {};
}

QKeySequence HotKeyToKeySequence(int shortCut)
{
    return ShortCutToKeySequence(shortCut);
}

TCreationSettings ReadCreationSettings(const IniFile &ini, const QDateTime &now)
{
    TCreationSettings s;
    s.bSound = ini.readInteger(kGeneral, QStringLiteral("Sound"), 0) != 0;
    s.bTrayPopup = ini.readInteger(kGeneral, QStringLiteral("Tray"), 1) != 0;
    s.bTouch = ini.readInteger(kGeneral, QStringLiteral("Touch"), 0) != 0;
    // Both dates get the same now from the caller, so when both keys are missing they are equal to
    // the second.
    s.dtBeginDate = readDateTime(ini, QStringLiteral("BeginDate"), now);
    s.dtEndDate = readDateTime(ini, QStringLiteral("EndDate"), now);
    s.bShowAllPeriods = ini.readInteger(kFilter, QStringLiteral("ShowAllPeriods"), 0) != 0;
    s.bShowHidden = ini.readInteger(kFilter, QStringLiteral("ShowHidden"), 0) != 0;
    s.iShowPanel = ini.readInteger(kFilter, QStringLiteral("ShowPanel"), 0);
    const double billing = ini.readFloat(kGeneral, QStringLiteral("DefBilling"), 50.0);
    // Stored as whole 1/10000 units: 62.5 becomes 625000. Rounding avoids losing a unit when the
    // product falls just below a whole number. Infinity or NaN in the file gives the default rate
    // of 50.0.
    s.fDefBillingUnits = std::isfinite(billing) ? std::llround(billing * 10000.0) : 500000;
    s.bMin = ini.readInteger(kGeneral, QStringLiteral("MinimizeOnStartup"), 0) != 0;
    return s;
}

TGridSettings ReadGridSettings(const IniFile &ini)
{
    TGridSettings g;
    g.iProjectCol1 = ini.readInteger(QStringLiteral("Projects"), QStringLiteral("Col1"), 175);
    g.iTaskCol1 = ini.readInteger(QStringLiteral("Tasks"), QStringLiteral("Col1"), 175);
    g.iVerticalSpliter = ini.readInteger(kGeneral, QStringLiteral("VerticalSpliter"), 365);
    g.iHorizSpliter = ini.readInteger(kGeneral, QStringLiteral("HorizSpliter"), 202);
    g.colors = ReadRowColors(ini);
    g.iMinPeriod = 0;
    // MinimumPeriod counts only while CheckMinimumPeriod is on. With the check off, a stored 15 is
    // ignored and the result is 0.
    if (ini.readInteger(kGeneral, QStringLiteral("CheckMinimumPeriod"), 0) != 0)
        g.iMinPeriod = ini.readInteger(kGeneral, QStringLiteral("MinimumPeriod"), 0);
    // These three keys are also read by ReadCreationSettings; keep the defaults the same in both
    // places.
    g.bSound = ini.readInteger(kGeneral, QStringLiteral("Sound"), 0) != 0;
    g.bTouch = ini.readInteger(kGeneral, QStringLiteral("Touch"), 0) != 0;
    g.bTrayPopup = ini.readInteger(kGeneral, QStringLiteral("Tray"), 1) != 0;
    return g;
}

void WriteGridSettings(IniFile &ini, const TGridSettings &g)
{
    ini.writeInteger(QStringLiteral("Projects"), QStringLiteral("Col1"), g.iProjectCol1);
    ini.writeInteger(QStringLiteral("Tasks"), QStringLiteral("Col1"), g.iTaskCol1);
    ini.writeInteger(kGeneral, QStringLiteral("VerticalSpliter"), g.iVerticalSpliter);
    ini.writeInteger(kGeneral, QStringLiteral("HorizSpliter"), g.iHorizSpliter);
    WriteRowColors(ini, g.colors);
}

void WriteFilterSettings(IniFile &ini, const TFilterSettings &f)
{
    ini.writeString(kFilter, QStringLiteral("BeginDate"), FormatSettingDateTime(f.dtBeginDate));
    ini.writeString(kFilter, QStringLiteral("EndDate"), FormatSettingDateTime(f.dtEndDate));
    ini.writeBool(kFilter, QStringLiteral("ShowAllPeriods"), f.bShowAllPeriods);
    ini.writeBool(kFilter, QStringLiteral("ShowHidden"), f.bShowHidden);
    // ReadCreationSettings reads this key back as an integer, hence the 1 or 0.
    ini.writeInteger(kFilter, QStringLiteral("ShowPanel"), f.bPanelShown ? 1 : 0);
}
