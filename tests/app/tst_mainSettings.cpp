/*
 * Checks the functions behind the main window's settings: reading and writing INI values, choosing
 * and adapting row colours, formatting times, and dividing up the space of panes, columns and
 * status panels. Most tests are tables of input and expected result and call the functions
 * directly, without a main window. Those that need an INI file create it in one temporary folder
 * shared by the whole run, each under its own name.
 */
#include <QLabel>
#include <QLocale>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include "platform/sql/OleDate.h"
#include "platform/ini/IniFile.h"
#include "app/qmbMainLayout.h"
#include "app/qmbMainSettings.h"
#include "app/qmbMainStatusBar.h"
#include "app/data/qmbRunningTime.h"
#include "tests/support/Palettes.h"

// Lets a test table hold TRowColors in a column, as shownRowColours_data() does.
Q_DECLARE_METATYPE(TRowColors)

// The main window's settings keys, colour rules, running-time text and layout arithmetic.
class tst_mainSettings : public QObject
{
    Q_OBJECT
private slots:
    void colourReset_data();
    void colourReset();
    void rowColourRule_data();
    void rowColourRule();
    void winColorIsBgr();
    void shownRowColours_data();
    void shownRowColours();
    void creationDefaultsAndValues();
    void minimumPeriodNeedsItsSwitch_data();
    void minimumPeriodNeedsItsSwitch();
    void gridAndFilterRoundTrip();
    void settingDateTimeText_data();
    void settingDateTimeText();
    void hotKeyValue_data();
    void hotKeyValue();
    void elapsedText_data();
    void elapsedText();
    void runningTimeLine();
    void timesOfDayAsTheLocaleWritesThem_data();
    void timesOfDayAsTheLocaleWritesThem();
    void layoutArithmetic_data();
    void layoutArithmetic();
    void statusPanels_data();
    void statusPanels();
    void listColumns_data();
    void listColumns();
    void splitterClamp_data();
    void splitterClamp();
    void caption();

private:
    // Lives as long as the test object, so files stay between tests; a reused name would bring
    // back old keys.
    QTemporaryDir m_dir;
    QString iniPath(const QString &name) const { return m_dir.filePath(name); }
};

// Colours are stored as decimal numbers: 32768 is the default green and 16777215, or 0xFFFFFF, is
// white. In the row "one set" a single 255 among the first four keys is enough to keep the zeros
// of the other three.
void tst_mainSettings::colourReset_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<int>("expectedNormalF");
    QTest::addColumn<int>("expectedNotPaidB");
    // No section: the defaults.
    QTest::newRow("missing") << QString() << 32768 << 16777215;
    // The first four all 0: every colour is reset, also the four read ones.
    QTest::newRow("four zeros") << QString("NormalItemsForegroundColor=0\nNormalItemsBackgroundColor=0\n"
                                           "HiddenItemsForegroundColor=0\nHiddenItemsBackgroundColor=0\n"
                                           "NotPaidItemsBackgroundColor=255\n")
                                << 32768 << 16777215;
    // One of the four set: everything stays as read.
    QTest::newRow("one set") << QString("NormalItemsForegroundColor=255\nNormalItemsBackgroundColor=0\n"
                                        "HiddenItemsForegroundColor=0\nHiddenItemsBackgroundColor=0\n"
                                        "NotPaidItemsBackgroundColor=255\n")
                             << 255 << 255;
}

void tst_mainSettings::colourReset()
{
    QFETCH(QString, section);
    QFETCH(int, expectedNormalF);
    QFETCH(int, expectedNotPaidB);
    // The row's name is part of the file name, so no row reads keys written by another.
    IniFile ini(iniPath(QString("colours-%1.ini").arg(QTest::currentDataTag())));
    // Each line of the row is split at "=" into key and value. The row "missing" has no lines, so
    // nothing is written.
    for (const QString &line : section.split('\n', Qt::SkipEmptyParts))
        ini.writeInteger("Colors", line.section('=', 0, 0), line.section('=', 1).toInt());
    const TRowColors c = ReadRowColors(ini);
    QCOMPARE(c.NormalItemsF, expectedNormalF);
    QCOMPARE(c.NotPaidItemsB, expectedNotPaidB);
    // After a reset the whole set equals the defaults, so the stored 255 for NotPaidItemsB is
    // dropped as well.
    if (QByteArray(QTest::currentDataTag()) != "one set") {
        QCOMPARE(c, TRowColors());
        QCOMPARE(c.HiddenItemsF, 8421504);
        QCOMPARE(c.HiddenNPaidItemsF, 128);
        QCOMPARE(c.NotPaidItemsF, 0);
    } else {
        QCOMPARE(c.NormalItemsb, 0);
        QCOMPARE(c.HiddenNPaidItemsF, 128);   // missing keys keep their defaults
    }
}

// A visible row takes the first pair whatever its other flags are. A hidden row that is not paid
// takes the last pair, payable or not. Only for hidden and paid rows does payable decide, between
// 5, 6 and 3, 4.
void tst_mainSettings::rowColourRule_data()
{
    QTest::addColumn<bool>("hide");
    QTest::addColumn<bool>("payable");
    QTest::addColumn<bool>("paidup");
    QTest::addColumn<int>("font");
    QTest::addColumn<int>("back");
    // Distinct values per colour so each rule is told apart.
    QTest::newRow("visible, unpaid") << false << true << false << 1 << 2;
    QTest::newRow("visible, paid") << false << false << true << 1 << 2;
    QTest::newRow("hidden, payable, paid") << true << true << true << 5 << 6;
    QTest::newRow("hidden, not payable, paid") << true << false << true << 3 << 4;
    QTest::newRow("hidden, payable, unpaid") << true << true << false << 7 << 8;
    QTest::newRow("hidden, not payable, unpaid") << true << false << false << 7 << 8;
}

void tst_mainSettings::rowColourRule()
{
    QFETCH(bool, hide);
    QFETCH(bool, payable);
    QFETCH(bool, paidup);
    QFETCH(int, font);
    QFETCH(int, back);
    // Filled in member order, font before background in each pair, so the numbers in the table
    // name the member that was picked.
    const TRowColors c{1, 2, 3, 4, 5, 6, 7, 8};
    QCOMPARE(RowColorsFor(c, hide, payable, paidup), (TRowColorPair{font, back}));
}

void tst_mainSettings::shownRowColours_data()
{
    QTest::addColumn<bool>("dark");
    QTest::addColumn<TRowColors>("colors");
    QTest::addColumn<bool>("hide");
    QTest::addColumn<QColor>("font");         // expected; invalid: the palette's text
    QTest::addColumn<QColor>("background");   // expected; invalid: none of its own
    TRowColors yellowBack;
    // Red is in the low byte, so 0x80FFFF is red 255, green 255, blue 128: the light yellow
    // expected below.
    yellowBack.NormalItemsb = 0x80FFFF;
    TRowColors blueText;
    blueText.NormalItemsF = 0xFF0000;
    TRowColors blackOnWhite;   // the light defaults chosen again only where they differ
    // Only this background differs from the defaults; its font is still the default black.
    blackOnWhite.NotPaidItemsB = 0xC0C0C0;
    // Light palette: the default colours as they always were, the white background the base's.
    QTest::newRow("light, defaults") << false << TRowColors() << false << QColor(0, 128, 0) << QColor();
    QTest::newRow("light, chosen back") << false << yellowBack << false << QColor(0, 128, 0)
                                        << QColor(255, 255, 128);
    // Dark palette: defaults follow it, chosen colours stay.
    QTest::newRow("dark, default green") << true << TRowColors() << false << QColor::fromHsl(120, 255, 180)
                                         << QColor();
    // Both default colours of the pair give way here: black becomes the palette's text, and white
    // becomes no background at all.
    QTest::newRow("dark, default black") << true << TRowColors() << true << QColor() << QColor();
    QTest::newRow("dark, chosen text") << true << blueText << false << QColor(0, 0, 255) << QColor();
    // A chosen background also keeps the default font as it is. On light yellow the green stays 0,
    // 128, 0 and is not lightened as it is on the dark base.
    QTest::newRow("dark, chosen light back") << true << yellowBack << false << QColor(0, 128, 0)
                                             << QColor(255, 255, 128);
    QTest::newRow("dark, chosen back, default black") << true << blackOnWhite << true << QColor(0, 0, 0)
                                                      << QColor(192, 192, 192);
}

void tst_mainSettings::shownRowColours()
{
    QFETCH(bool, dark);
    QFETCH(TRowColors, colors);
    QFETCH(bool, hide);
    QFETCH(QColor, font);
    QFETCH(QColor, background);
    const QPalette palette = TestPalette(dark);
    // Hidden rows here are unpaid: the "not paid" pair (default black on white).
    const TShownRowColors shown = ShownRowColors(colors, hide, false, false, palette);
    // An invalid colour in the table stands for the palette's own text colour, which differs
    // between the light and the dark palette.
    QCOMPARE(shown.font, font.isValid() ? font : palette.color(QPalette::Text));
    QCOMPARE(shown.background, background);
    // Whatever is shown stays readable on what is under it.
    const QColor under = shown.background.isValid() ? shown.background : palette.color(QPalette::Base);
    // Lightness runs from 0 to 255. The green 0, 128, 0 has 64 and the light yellow about 191, so
    // that pair is well over the required 60.
    QVERIFY(std::abs(shown.font.lightness() - under.lightness()) >= 60);
}

// The stored number has red in the low byte, then green, then blue, the reverse of the usual
// 0xRRGGBB. 32768 is 0x8000, which is 128 in the green byte.
void tst_mainSettings::winColorIsBgr()
{
    QCOMPARE(WinColor(128), QColor(128, 0, 0));        // maroon
    QCOMPARE(WinColor(32768), QColor(0, 128, 0));      // green
    QCOMPARE(WinColor(0xFF0000), QColor(0, 0, 255));   // blue in the high byte
}

void tst_mainSettings::creationDefaultsAndValues()
{
    const QDateTime now(QDate(2026, 3, 4), QTime(10, 11, 12, 345));
    const QDateTime shown(QDate(2026, 3, 4), QTime(10, 11, 12));   // the pickers show whole seconds
    {
        IniFile empty(iniPath("empty.ini"));
        // The current time is passed in, so the defaults for both dates can be checked exactly.
        // The 345 milliseconds are cut off.
        const TCreationSettings s = ReadCreationSettings(empty, now);
        QCOMPARE(s.bSound, false);
        QCOMPARE(s.bTrayPopup, true);
        QCOMPARE(s.bTouch, false);
        QCOMPARE(s.dtBeginDate, shown);
        QCOMPARE(s.dtEndDate, shown);
        QCOMPARE(s.iShowPanel, 0);
        // Billing units are whole numbers of ten-thousandths.
        QCOMPARE(s.fDefBillingUnits, 500000);   // 50.00
        QCOMPARE(s.bMin, false);
    }
    IniFile ini(iniPath("values.ini"));
    ini.writeString("general", "sound", "7");   // any non-zero value is on; names ignore case
    ini.writeString("General", "Tray", "0");
    ini.writeString("General", "DefBilling", "12.34567");
    ini.writeString("General", "MinimizeOnStartup", "1");
    ini.writeString("Filter", "BeginDate", "01/02/2025 08:30:00");
    ini.writeString("Filter", "EndDate", "12/30/1899");   // the zero date means now
    ini.writeString("Filter", "ShowPanel", "1");
    ini.writeString("Filter", "ShowHidden", "x");         // unreadable: the default
    const TCreationSettings s = ReadCreationSettings(ini, now);
    QCOMPARE(s.bSound, true);
    QCOMPARE(s.bTrayPopup, false);
    // 12.34567 is 123456.7 ten-thousandths and is rounded, not cut, to 123457.
    QCOMPARE(s.fDefBillingUnits, 123457);
    QCOMPARE(s.bMin, true);
    // The month comes first: 01/02/2025 is the second of January.
    QCOMPARE(s.dtBeginDate, WallClock(QDate(2025, 1, 2), QTime(8, 30)));
    // 12/30/1899 is day zero of OLE dates and counts as not set, so the current time takes its
    // place.
    QCOMPARE(s.dtEndDate, shown);
    QCOMPARE(s.iShowPanel, 1);
    QCOMPARE(s.bShowHidden, false);
}

// The minimum counts only while its switch is on. In the row "missing" the switch is absent and
// the stored 9 gives 0, just like a switch set to 0.
void tst_mainSettings::minimumPeriodNeedsItsSwitch_data()
{
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<int>("expected");
    QTest::newRow("off with value") << "0" << "5" << 0;
    QTest::newRow("on") << "1" << "5" << 5;
    QTest::newRow("on without value") << "1" << "" << 0;
    QTest::newRow("missing") << "" << "9" << 0;
}

void tst_mainSettings::minimumPeriodNeedsItsSwitch()
{
    QFETCH(QString, check);
    QFETCH(QString, minutes);
    QFETCH(int, expected);
    IniFile ini(iniPath(QString("min-%1.ini").arg(QTest::currentDataTag())));
    // An empty cell in the table means that the key is not written at all, which is not the same
    // as writing an empty value.
    if (!check.isEmpty())
        ini.writeString("General", "CheckMinimumPeriod", check);
    if (!minutes.isEmpty())
        ini.writeString("General", "MinimumPeriod", minutes);
    QCOMPARE(ReadGridSettings(ini).iMinPeriod, expected);
}

void tst_mainSettings::gridAndFilterRoundTrip()
{
    const QString path = iniPath("roundtrip.ini");
    {
        IniFile ini(path);
        // Read before anything is written, so these are the defaults of a file that does not exist
        // yet.
        const TGridSettings defaults = ReadGridSettings(ini);
        QCOMPARE(defaults.iProjectCol1, 175);
        QCOMPARE(defaults.iTaskCol1, 175);
        QCOMPARE(defaults.iVerticalSpliter, 365);
        QCOMPARE(defaults.iHorizSpliter, 202);
        TGridSettings g;
        g.iProjectCol1 = 111;
        g.iTaskCol1 = 122;
        g.iVerticalSpliter = 300;
        g.iHorizSpliter = 150;
        g.colors.NormalItemsF = 255;
        WriteGridSettings(ini, g);
        TFilterSettings f;
        f.dtBeginDate = QDateTime(QDate(2026, 5, 6), QTime(0, 0));
        f.dtEndDate = QDateTime(QDate(2026, 5, 7), QTime(23, 59, 58));
        f.bShowHidden = true;
        // Written as a flag from this member, but read back below as the number iShowPanel.
        f.bPanelShown = true;
        WriteFilterSettings(ini, f);
        // The file is saved and its object ends with this block, so the second IniFile reads the
        // values from disk and not from memory.
        QVERIFY(ini.save());
    }
    IniFile ini(path);
    // A time of midnight is left out of the text; the end date, which has a time, gets it back to
    // the second.
    QCOMPARE(ini.readString("Filter", "BeginDate"), QString("05/06/2026"));
    QCOMPARE(ini.readString("Filter", "ShowHidden"), QString("1"));
    QCOMPARE(ini.readString("Filter", "ShowAllPeriods"), QString("0"));
    QCOMPARE(ini.readString("Colors", "NormalItemsForegroundColor"), QString("255"));
    const TGridSettings g = ReadGridSettings(ini);
    QCOMPARE(g.iProjectCol1, 111);
    QCOMPARE(g.iTaskCol1, 122);
    QCOMPARE(g.iVerticalSpliter, 300);
    QCOMPARE(g.iHorizSpliter, 150);
    QCOMPARE(g.colors.NormalItemsF, 255);
    // The current time is only the fallback here. Both dates are in the file, so it cannot affect
    // the result.
    const TCreationSettings s = ReadCreationSettings(ini, QDateTime::currentDateTime());
    QCOMPARE(s.dtBeginDate, WallClock(QDate(2026, 5, 6), QTime(0, 0)));
    QCOMPARE(s.dtEndDate, WallClock(QDate(2026, 5, 7), QTime(23, 59, 58)));
    QCOMPARE(s.bShowHidden, true);
    QCOMPARE(s.iShowPanel, 1);
}

void tst_mainSettings::settingDateTimeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("value");
    QTest::newRow("midnight") << "02/29/2024" << QDateTime(QDate(2024, 2, 29), QTime(0, 0));
    QTest::newRow("time") << "11/05/2026 13:04:05" << QDateTime(QDate(2026, 11, 5), QTime(13, 4, 5));
    QTest::newRow("am/pm") << "11/05/2026 1:04:05 PM" << QDateTime(QDate(2026, 11, 5), QTime(13, 4, 5));
    // Read month first, 31 would be the month; the text is refused and the two numbers are not
    // swapped.
    QTest::newRow("day first is not read") << "31/12/2026" << QDateTime();
    QTest::newRow("garbage") << "soon" << QDateTime();
    QTest::newRow("empty") << "" << QDateTime();
}

void tst_mainSettings::settingDateTimeText()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, value);
    QCOMPARE(ParseSettingDateTime(text), WallClock(value));
    // Formatting must give back the same text, except where there is no valid date and for the
    // AM/PM form, which is read but written with 24 hours.
    if (value.isValid() && !text.contains('M'))
        QCOMPARE(FormatSettingDateTime(value), text);
}

// The low byte is the key code, and higher bits add the modifiers: 0x2000 is Shift, 0x4000 is Ctrl
// and 0x8000 is Alt. 0x4000 with 0x35 is therefore Ctrl+5. A key code that is not known gives an
// empty sequence, not a lone Ctrl.
void tst_mainSettings::hotKeyValue_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QKeySequence>("expected");
    QTest::newRow("none") << 0 << QKeySequence();
    QTest::newRow("Ctrl+Alt+Q") << (0x4000 | 0x8000 | 0x51) << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Q);
    QTest::newRow("Shift+F12") << (0x2000 | 0x7B) << QKeySequence(Qt::SHIFT | Qt::Key_F12);
    QTest::newRow("digit") << (0x4000 | 0x35) << QKeySequence(Qt::CTRL | Qt::Key_5);
    QTest::newRow("unknown key") << (0x4000 | 0x07) << QKeySequence();
}

void tst_mainSettings::hotKeyValue()
{
    QFETCH(int, value);
    QFETCH(QKeySequence, expected);
    QCOMPARE(HotKeyToKeySequence(value), expected);
}

// Milliseconds are cut to whole seconds, so 999 still shows zero, and 3661000 is 3600 + 60 + 1
// seconds. Hours do not start again after a day and may take three digits. A negative span, from a
// clock put back while recording, shows as zero.
void tst_mainSettings::elapsedText_data()
{
    QTest::addColumn<qint64>("msecs");
    QTest::addColumn<QString>("text");
    QTest::newRow("zero") << qint64(0) << "00:00:00";
    QTest::newRow("under a second") << qint64(999) << "00:00:00";
    QTest::newRow("one hour one minute") << qint64(3661000) << "01:01:01";
    QTest::newRow("past a day") << qint64((25 * 3600 + 5) * 1000LL) << "25:00:05";
    QTest::newRow("hundreds of hours") << qint64(400LL * 3600 * 1000) << "400:00:00";
    QTest::newRow("clock put back") << qint64(-5000) << "00:00:00";
}

void tst_mainSettings::elapsedText()
{
    QFETCH(qint64, msecs);
    QFETCH(QString, text);
    QCOMPARE(ElapsedText(msecs), text);
}

void tst_mainSettings::timesOfDayAsTheLocaleWritesThem_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("system") << QLocale::system();
    QTest::newRow("C") << QLocale::c();
    // The names cover 12-hour and 24-hour clocks, several scripts and right-to-left languages.
    for (const char *name : {"en_US", "en_GB", "de_DE", "fr_FR", "pt_BR", "fi_FI", "bg_BG", "ko_KR", "ja_JP", "zh_CN",
                             "zh_TW", "hi_IN", "ar_EG", "fa_IR", "he_IL", "sq_AL", "es_MX"})
        QTest::newRow(name) << QLocale(QString::fromLatin1(name));
}

// Written as QLocale writes the locale's long time format (less a zone name), through the day.
void tst_mainSettings::timesOfDayAsTheLocaleWritesThem()
{
    QFETCH(QLocale, locale);
    // A default-constructed QLocale is a copy of the current default, so this keeps the one to be
    // restored.
    const QLocale before;
    QLocale::setDefault(locale);
    // A failing QCOMPARE leaves the function at once; the guard still puts the locale back, so the
    // other tests are not affected.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    // In a time format "t" stands for the zone. Removing it can leave a space at the end, which
    // trimmed() takes away.
    const QString format = locale.timeFormat(QLocale::LongFormat).remove(QLatin1Char('t')).trimmed();
    const QDateTime begin(QDate(2026, 3, 29), QTime(0, 59, 58));
    // A step of 19 min 53 s changes hours, minutes and seconds together. The 145 samples over two
    // days meet one-digit and two-digit hours, morning and afternoon.
    for (int secs = 0; secs < 2 * 86400; secs += 1193) {
        const QDateTime now = begin.addSecs(secs);
        QCOMPARE(LongTimeText(now.time()), locale.toString(now.time(), format));
        QCOMPARE(RunningTimeText("Design", begin, now), "Task: Design - Begin: " + locale.toString(begin.time(), format) + " - "
                                                            + locale.toString(now.time(), format) + " - " + ElapsedText(secs * 1000LL) + " ");
    }
}

void tst_mainSettings::runningTimeLine()
{
    const QDateTime begin(QDate(2026, 1, 1), QTime(9, 0, 0));
    // More than a day after the start, so the elapsed part must read 25:00:05 although the clock
    // shows 10:00:05.
    const QDateTime now = begin.addSecs(25 * 3600 + 5);
    const QString text = RunningTimeText("Design", begin, now);
    QVERIFY(text.startsWith("Task: Design - Begin: "));
    QVERIFY(text.endsWith(" - 25:00:05 "));
    QVERIFY(text.contains(" - " + LongTimeText(now.time()) + " - "));
}

// The stored height is kept while more than 20 pixels remain below it: 379 of 400 leaves 21 and
// stays, 380 leaves 20 and becomes half of the column, 200. From 41 pixels the column is still
// halved, rounding down to 20; at 40 the projects take all of it.
void tst_mainSettings::layoutArithmetic_data()
{
    QTest::addColumn<int>("projects");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("expected");
    QTest::newRow("room left") << 202 << 400 << 202;
    QTest::newRow("exactly 20 left") << 380 << 400 << 200;
    QTest::newRow("21 left") << 379 << 400 << 379;
    QTest::newRow("tiny column") << 30 << 40 << 40;
    QTest::newRow("41 high") << 30 << 41 << 20;
}

void tst_mainSettings::layoutArithmetic()
{
    QFETCH(int, projects);
    QFETCH(int, left);
    QFETCH(int, expected);
    QCOMPARE(ProjectsPanelHeight(projects, left), expected);
}

// A panel is 33 percent of the window, cut down to whole pixels: 922 gives 304.26 and so 304, and
// 1600 gives 528, not the 533 of a true third. Rounding up instead could make three panels wider
// than a narrow window.
void tst_mainSettings::statusPanels_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<int>("panel");
    QTest::newRow("default window") << 922 << 304;
    QTest::newRow("wide window") << 1600 << 528;
    QTest::newRow("a third cut down") << 100 << 33;
    QTest::newRow("too narrow for a pixel") << 3 << 0;
}

// The status bar shows three panels of one width, together never wider than the window.
void tst_mainSettings::statusPanels()
{
    QFETCH(int, window);
    QFETCH(int, panel);
    QStatusBar bar;
    TMainStatusBar panels(&bar);
    panels.fitTo(window);
    // Finds the labels by object name. The anchors keep out names that only contain this text.
    const QList<QLabel *> shown = bar.findChildren<QLabel *>(QRegularExpression(QStringLiteral("^stsbrPanel[123]$")));
    QCOMPARE(shown.size(), 3);
    for (const QLabel *label : shown)
        QCOMPARE(label->width(), panel);
    QVERIFY(3 * panel <= window);
}

// Work Time 100 and "%" 45 wide; the name column at least 30.
void tst_mainSettings::listColumns_data()
{
    QTest::addColumn<int>("viewport");
    QTest::addColumn<int>("wanted");
    QTest::addColumn<int>("name");
    QTest::addColumn<int>("progress");
    // The last column gets what the others leave: 330 less 175 and 100 is 55, more than its own
    // 45.
    QTest::newRow("room to spare: % takes the rest") << 330 << 175 << 175 << 55;
    QTest::newRow("exact fit") << 320 << 175 << 175 << 45;
    // The name may take at most 320 less 100 and 45, which is 175, however large the stored width
    // is.
    QTest::newRow("stored name too wide is clamped") << 320 << 2000 << 175 << 45;
    QTest::newRow("narrow view clamps the name") << 250 << 175 << 105 << 45;
    // Only 5 pixels would be left for the name, so it keeps its 30 and the columns together are
    // 175 wide in a view of 150.
    QTest::newRow("name never below its minimum") << 150 << 175 << 30 << 45;
    QTest::newRow("name asked below its minimum") << 330 << 0 << 30 << 200;
}

void tst_mainSettings::listColumns()
{
    QFETCH(int, viewport);
    QFETCH(int, wanted);
    QFETCH(int, name);
    QFETCH(int, progress);
    const TListColumnWidths w = FitListColumns(viewport, wanted, 30, 100, 45);
    QCOMPARE(w, (TListColumnWidths{name, 100, progress}));
    // The columns can fill the view exactly only if all three minimum widths fit, so the narrowest
    // row is left out of this check.
    if (viewport >= 30 + 100 + 45)
        QCOMPARE(w.name + w.workTime + w.progress, viewport);   // "%" ends at the view's edge
}

// A splitter of 900 pixels with an 8-pixel handle; the panes need 290 and 400.
void tst_mainSettings::splitterClamp_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("expected");
    QTest::newRow("stored fits") << 365 << 900 << 365;
    // The right pane needs 400 and the handle 8, so the left one can have at most 900 - 8 - 400 =
    // 492.
    QTest::newRow("would hide the right pane") << 5000 << 900 << 492;
    QTest::newRow("would hide the left pane") << 0 << 900 << 290;
    QTest::newRow("negative") << -40 << 900 << 290;
    // Of 500 pixels only 92 would remain for the first pane. Its minimum of 290 wins, and the
    // second is left with 202 instead of 400.
    QTest::newRow("both cannot fit: the first keeps its minimum") << 365 << 500 << 290;
}

void tst_mainSettings::splitterClamp()
{
    QFETCH(int, stored);
    QFETCH(int, total);
    QFETCH(int, expected);
    // After the total come the handle's width and the minimum widths of the first and the second
    // pane.
    QCOMPARE(ClampSplitterPosition(stored, total, 8, 290, 400), expected);
}

// The flag decides whether the version is left out of the caption; with true the version passed in
// has no effect.
void tst_mainSettings::caption()
{
    QCOMPARE(MainCaption(true, "2.0.30"), QString("Quillmark"));
    QCOMPARE(MainCaption(false, "2.0.30"), QString("Quillmark 2.0.30"));
}

QTEST_MAIN(tst_mainSettings)
#include "tst_mainSettings.moc"
