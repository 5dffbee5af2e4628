#pragma once
#include <QColor>
#include <QPalette>
#include <QDateTime>
#include <QKeySequence>
#include <QString>

class IniFile;

// The main window's keys in qmz.ini and the rules around them, kept apart from the window so they
// are tested without one.

// The eight row colours of the project and task lists, as Windows colour values (0x00BBGGRR).
struct TRowColors
{
    int NormalItemsF = 32768;
    int NormalItemsb = 16777215;
    int HiddenItemsF = 8421504;
    int HiddenItemsB = 16777215;
    int HiddenNPaidItemsF = 128;
    int HiddenNPaidItemsB = 16777215;
    int NotPaidItemsF = 0;
    int NotPaidItemsB = 16777215;

    bool operator==(const TRowColors &) const = default;
};

// Reads [Colors]; when the first four values are all 0 every colour takes its default.
TRowColors ReadRowColors(const IniFile &ini);
void WriteRowColors(IniFile &ini, const TRowColors &colors);

// The font and background of one row of the project or task list.
struct TRowColorPair
{
    int font = 0;
    int background = 0;
    bool operator==(const TRowColorPair &) const = default;
};
TRowColorPair RowColorsFor(const TRowColors &colors, bool bHide, bool bPayable, bool bPaidup);

// A Windows colour value (blue in bits 16-23, red in 0-7) as a QColor.
QColor WinColor(int value);

// The colours a row of the project or task list is drawn in. A colour the user chose stays as
// chosen. One left at its default follows the palette: no background of its own (the list's
// base shows), and a text that stays readable where the background is dark. An invalid colour
// leaves the view's own.
struct TShownRowColors
{
    QColor font;
    QColor background;
};
TShownRowColors ShownRowColors(const TRowColors &colors, bool bHide, bool bPayable, bool bPaidup,
                               const QPalette &palette);

// Date-time values of [Filter]: "mm/dd/yyyy" and a blank and the time, the time left out at
// midnight. An unreadable text gives an invalid QDateTime.
QString FormatSettingDateTime(const QDateTime &value);
QDateTime ParseSettingDateTime(const QString &text);

// The hot key as a shortcut value (virtual key in the low byte, Shift $2000, Ctrl $4000,
// Alt $8000) turned into a key sequence; 0 or an unknown key gives an empty sequence.
QKeySequence HotKeyToKeySequence(int shortCut);

// Values read when the window is created.
struct TCreationSettings
{
    bool bSound = false;
    bool bTrayPopup = true;
    bool bTouch = false;
    QDateTime dtBeginDate;   // the current date and time when the key is 0 or missing
    QDateTime dtEndDate;
    bool bShowAllPeriods = false;
    bool bShowHidden = false;
    int iShowPanel = 0;
    qint64 fDefBillingUnits = 500000;   // 1/10000 units; 50.0 by default
    bool bMin = false;
};
TCreationSettings ReadCreationSettings(const IniFile &ini, const QDateTime &now);

// Values read by LoadGridWidth and written by SaveGridWidth.
struct TGridSettings
{
    int iProjectCol1 = 175;
    int iTaskCol1 = 175;
    int iVerticalSpliter = 365;
    int iHorizSpliter = 202;
    TRowColors colors;
    int iMinPeriod = 0;
    bool bSound = false;
    bool bTouch = false;
    bool bTrayPopup = true;
};
TGridSettings ReadGridSettings(const IniFile &ini);
// Writes the layout and the colours (the options are the options dialog's to write).
void WriteGridSettings(IniFile &ini, const TGridSettings &grid);

// Values written when the window is destroyed.
struct TFilterSettings
{
    QDateTime dtBeginDate;
    QDateTime dtEndDate;
    bool bShowAllPeriods = false;
    bool bShowHidden = false;
    bool bPanelShown = false;
};
void WriteFilterSettings(IniFile &ini, const TFilterSettings &filter);
