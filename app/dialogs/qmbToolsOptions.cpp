/*
 * Builds a tabbed options dialog, fills it from the settings file when first shown, and writes it
 * back when OK is pressed. Page builders create the controls and store them in members; FormShow
 * loads their values and btnOKClick checks all of them before storing any. Colours and widths
 * travel by position: a key table and an array of controls share one index, so both must keep the
 * same order. The startup icons page works differently, since its buttons change shortcuts and the
 * file association at once, independent of OK and Cancel. ShowOptions runs the dialog and passes
 * the accepted billing rate back to its caller.
 */
#include "app/dialogs/qmbToolsOptions.h"
#include "platform/widgets/AccessibleName.h"
#include "platform/widgets/FixedDialog.h"

#include "common/ProductFolders.h"
#include "app/dialogs/qmbFormBinding.h"
#include "app/dialogs/qmbRecordDialog.h"
#include "app/dialogs/qmbWelcomeModel.h"
#include "common/klaCoreMsgDX.h"
#include "platform/desktop/FileAssociation.h"
#include "platform/desktop/ShellLinks.h"
#include "platform/ini/IniFile.h"
#include "platform/widgets/ColorSelector.h"
#include "platform/widgets/CurrencyEdit.h"
#include "platform/widgets/HotKeyEdit.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

namespace {
const QString kGeneral = QStringLiteral("General");
const QString kColors = QStringLiteral("Colors");
// Shortcuts are created, looked up and removed by this one name. With a changed name, BuildStartup
// would report links made under the old one as absent, and removeShortcut would not ask for them.
const QString kLinkName = QStringLiteral("Quillmark");
// The name the icon is installed under, and the name that shortcuts and the file type refer to;
// the two uses must agree.
const QString kIconName = QStringLiteral("quillmark");
const QString kIconSource = QStringLiteral(":/images/quillmark-logo.svg");

// The row colours: key and default, in the order the settings list them.
struct ColorKey
{
    const char *key;
    int def;
};
// Entry i belongs to colorSelectors()[i] and to labels[i] in pageColors. The default serves three
// times: as the selector's automatic colour, as the fallback for a missing setting, and as the
// value the Default button restores.
const ColorKey kColorKeys[8] = {
    {"NormalItemsForegroundColor", 32768},        {"NormalItemsBackgroundColor", 16777215},
    {"HiddenItemsForegroundColor", 8421504},      {"HiddenItemsBackgroundColor", 16777215},
    {"HiddenNotPaidItemsForegroundColor", 128},   {"HiddenNotPaidItemsBackgroundColor", 16777215},
    {"NotPaidItemsForegroundColor", 0},           {"NotPaidItemsBackgroundColor", 16777215},
};

// The column widths and splitter positions: section, key and default, in the order of widthBoxes().
struct WidthKey
{
    const char *section;
    const char *key;
    int def;
};
// Section and key are the spelling used in the settings file, "Spliter" included; respelling one
// would make the stored value unreachable and bring back the default. Reading and writing both go
// through this table, so they cannot drift apart.
const WidthKey kWidthKeys[10] = {
    {"Projects", "Col1", 175}, {"Projects", "Col2", 85}, {"Tasks", "Col1", 175},   {"Tasks", "Col2", 85},
    {"Periods", "Col0", 175},  {"Periods", "Col1", 90}, {"Periods", "Col2", 90},   {"Periods", "Col3", 90},
    {"General", "VerticalSpliter", 365}, {"General", "HorizSpliter", 202},
};

QPushButton *button(const QString &text, const char *name)
{
    auto *b = Named(new QPushButton(text), name);
    // Qt makes push buttons inside a dialog auto-default, which lets Enter in an edit field press
    // one of them. Switching it off keeps Enter from triggering a button such as Default or a
    // shortcut action.
    b->setAutoDefault(false);
    return b;
}

// These boxes accept fractions although the settings are whole numbers; readWhole does the
// rounding when OK is pressed.
CurrencyEdit *widthBox(const char *name)
{
    return Named(new CurrencyEdit(CurrencyDisplay::GroupedParentheses), name);
}

// A group of caption and box rows.
QGroupBox *boxGroup(const QString &title, std::initializer_list<std::pair<QString, QWidget *>> rows)
{
    auto *group = new QGroupBox(title);
    auto *grid = new QGridLayout(group);
    int row = 0;
    for (const auto &[caption, box] : rows) {
        grid->addWidget(NewLabelFor(caption, box), row, 0);
        grid->addWidget(box, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    // The empty row after the last one takes the spare height, so the captions and boxes stay
    // together at the top of the group.
    grid->setRowStretch(row, 1);
    return group;
}
}

// Rounds to the nearest integer, with exact halves going to the even neighbour. Returns false when
// the result does not fit an int, and then leaves result untouched.
bool RoundToInteger(Currency value, int &result)
{
    // A Currency counts in 1/10000, so 2.5 is 25000 units: whole 2, rest 5000, and as 2 is even it
    // stays 2. 3.5 gives whole 3 with the same rest and becomes 4. Division truncates toward zero,
    // so -3.5 gives whole -3 and rest -5000 and becomes -4.
    const qint64 units = value.units();
    qint64 whole = units / 10000;
    const qint64 rest = units % 10000;   // same sign as units
    if (rest > 5000 || (rest == 5000 && whole % 2 != 0))
        ++whole;
    else if (rest < -5000 || (rest == -5000 && whole % 2 != 0))
        --whole;
    // Checked after rounding and before the cast, because rounding can push a value just past the
    // limit: 2147483647.5 becomes 2147483648 and is refused.
    if (whole < std::numeric_limits<int>::min() || whole > std::numeric_limits<int>::max())
        return false;
    result = int(whole);
    return true;
}

// The text form in which the billing rate is stored. Zeros are chopped from the end until the last
// character is not a zero or stands right after the decimal point, so "0.00" ends as "0.0".
QString DecimalSettingText(Currency value)
{
    QString text = FormatCurrencyText(value, CurrencyDisplay::Plain);
    // "50.00" -> "50.0", "12.50" -> "12.5"; a value always keeps one decimal.
    while (text.endsWith(QLatin1Char('0')) && text.at(text.size() - 2) != QLatin1Char('.'))
        text.chop(1);
    return text;
}

// Reads the default billing rate; a missing entry gives zero, and so does one that is not finite
// or is too large to convert.
Currency ReadDefBilling(const IniFile &ini)
{
    const double rate = ini.readFloat(kGeneral, QStringLiteral("DefBilling"), 0.0);
    // Beyond this the 1/10000 count no longer fits.
    if (!std::isfinite(rate) || std::fabs(rate) >= 922337203685477.0)
        return Currency();
    return Currency::fromDouble(rate);
}

// ---- the form ----------------------------------------------------------------------------------

TqmsToolsOptions::TqmsToolsOptions(QWidget *parent)
    : QDialog(parent), m_isAdministrator(MayWriteCommonStartup)
{
    setObjectName(QStringLiteral("qmsToolsOptions"));
    setWindowTitle(QStringLiteral("Options"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    main = Named(new QTabWidget, "main");
    SetSpokenName(main, QStringLiteral("Option Pages"));
    // The page builders must run before anything calls widthBoxes() or colorSelectors() from
    // outside them, as they fill the members those functions return.
    tsMain = Named(pageGeneral(), "tsMain");
    tsSave = Named(pageBackup(), "tsSave");
    tsColumnWidth = Named(pageColumnWidths(), "tsColumnWidth");
    tsColors = Named(pageColors(), "tsColors");
    tsIcons = Named(pageIcons(), "tsIcons");
    main->addTab(tsMain, QStringLiteral("  General  "));
    main->addTab(tsColumnWidth, QStringLiteral("  Columns Widths  "));
    main->addTab(tsColors, QStringLiteral("  Color Settings  "));
    main->addTab(tsIcons, QStringLiteral("   Startup Icons  "));
    // Only the value of the backup page is kept; the page itself is never shown. It stays out of
    // the tabs: a hidden tab is still offered to a screen reader, and its Press opens the page.
    tsSave->setParent(this);
    // The explicit hide is needed: Qt shows child widgets together with their parent unless they
    // were hidden explicitly, and this page would then appear on top of the dialog.
    tsSave->hide();

    btnOK = button(QStringLiteral("OK"), "btnOK");
    btnCancel = button(QStringLiteral("Cancel"), "btnCancel");
    connect(btnOK, &QPushButton::clicked, this, &TqmsToolsOptions::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TqmsToolsOptions::btnCancelClick);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(main, 1);
    layout->addLayout(buttons);
    // All pages' tabs in view; the dialog grows past its usual size only where the fonts need it.
    main->setUsesScrollButtons(false);
    SetFixedDialogSize(this, minimumSizeHint().expandedTo(QSize(480, 369)));

    // onKey treats whatever key arrives here, other than F1, as a request to close.
    new TFormKeyPreview(this, HelpAndCloseKeys(),
                        [this](QKeyCombination key) { onKey(key); });
}

// Creates the controls only; their values come later from FormShow. The other page builders follow
// the same pattern, except that pageColors also sets the automatic colours.
QWidget *TqmsToolsOptions::pageGeneral()
{
    auto *page = new QWidget;
    grMinPeriod = Named(new QGroupBox(QStringLiteral("Correct small  time periods on Application Startup")),
                        "grMinPeriod");
    // Unchecking the group greys out the minutes box but does not clear it; OK stores the number
    // and the check mark as two separate settings.
    grMinPeriod->setCheckable(true);
    // A QSpinBox starts with the range 0 to 99 and clamps what it is given, so the wider range
    // must be in place before FormShow sets the stored count.
    edtMinTimePeriod = Named(new QSpinBox, "edtMinTimePeriod");
    // Negative counts can be typed so that OK can say why it refuses them.
    edtMinTimePeriod->setRange(-999999, 999999);
    auto *minRow = new QHBoxLayout(grMinPeriod);
    minRow->addWidget(NewLabelFor(QStringLiteral("Delete time period if time is less than"), edtMinTimePeriod));
    minRow->addWidget(edtMinTimePeriod);
    minRow->addWidget(new QLabel(QStringLiteral("minutes")));
    minRow->addStretch();

    auto *general = new QGroupBox(QStringLiteral("General"));
    edtDefBilling = Named(new CurrencyEdit, "edtDefBilling");
    hotkey = Named(new HotKeyEdit, "hotkey");
    lblMinimize = Named(new QCheckBox(QStringLiteral("Minimize Application on Startup")), "lblMinimize");
    cbWelcome = Named(new QCheckBox(QStringLiteral("Show Welcome Dialog")), "cbWelcome");
    cbSound = Named(new QCheckBox(QStringLiteral("Play sound when active")), "cbSound");
    cbTray = Named(new QCheckBox(QStringLiteral("Tray popup on mouseover")), "cbTray");
    cbTouch = Named(new QCheckBox(QStringLiteral("Larger sized ribbon")), "cbTouch");
    auto *grid = new QGridLayout(general);
    grid->addWidget(NewLabelFor(QStringLiteral("Default Billing Rate for Period:"), edtDefBilling), 0, 0);
    grid->addWidget(edtDefBilling, 0, 1);
    grid->addWidget(NewLabelFor(QStringLiteral("Key to Activate Application:"), hotkey), 1, 0);
    grid->addWidget(hotkey, 1, 1);
    // Rows 0 and 1 hold the captioned fields; each check box then takes one row across both
    // columns.
    int row = 2;
    for (QCheckBox *box : {lblMinimize, cbWelcome, cbSound, cbTray, cbTouch})
        grid->addWidget(box, row++, 0, 1, 2);
    grid->setColumnStretch(1, 1);

    auto *column = new QVBoxLayout(page);
    column->addWidget(grMinPeriod);
    column->addWidget(general);
    column->addStretch();
    return page;
}

// This page only carries the "Copies" value from FormShow to btnOKClick. The user cannot reach the
// box, so a stored 14 is written back as 14, and a missing entry is written as its default, 7.
QWidget *TqmsToolsOptions::pageBackup()
{
    auto *page = new QWidget;
    edtStoreBackupCopies = widthBox("edtStoreBackupCopies");
    auto *row = new QHBoxLayout(page);
    row->addWidget(NewLabelFor(QStringLiteral("Store backup copies for:"), edtStoreBackupCopies));
    row->addWidget(edtStoreBackupCopies);
    row->addWidget(new QLabel(QStringLiteral("days")));
    return page;
}

QWidget *TqmsToolsOptions::pageColumnWidths()
{
    auto *page = new QWidget;
    edtProjectNameW = widthBox("edtProjectNameW");
    edtProjectWorkTimeW = widthBox("edtProjectWorkTimeW");
    edtTaskNameW = widthBox("edtTaskNameW");
    edtTaskWorkTimeW = widthBox("edtTaskWorkTimeW");
    edtPeriodDateW = widthBox("edtPeriodDateW");
    edtPeriodBeginTimeW = widthBox("edtPeriodBeginTimeW");
    edtPeriodEndTimeW = widthBox("edtPeriodEndTimeW");
    edtPeriodWorkTimeW = widthBox("edtPeriodWorkTimeW");
    edtVertSpliterPos = widthBox("edtVertSpliterPos");
    edtHorizSpliterPos = widthBox("edtHorizSpliterPos");
    const QString name = QStringLiteral("Name");
    const QString workTime = QStringLiteral("Work Time");
    auto *grid = new QGridLayout(page);
    grid->addWidget(boxGroup(QStringLiteral("Project list"), {{name, edtProjectNameW}, {workTime, edtProjectWorkTimeW}}),
                    0, 0);
    grid->addWidget(boxGroup(QStringLiteral("Task list"), {{name, edtTaskNameW}, {workTime, edtTaskWorkTimeW}}), 1, 0);
    grid->addWidget(boxGroup(QStringLiteral("Period list"), {{QStringLiteral("Date"), edtPeriodDateW},
                                                             {QStringLiteral("Begin Time"), edtPeriodBeginTimeW},
                                                             {QStringLiteral("End Time"), edtPeriodEndTimeW},
                                                             {QStringLiteral("Working Time"), edtPeriodWorkTimeW}}),
                    0, 1);
    // Captions and member names cross here: "Horizontal Position" edits edtVertSpliterPos, stored
    // as VerticalSpliter with default 365, and "Vertical Position" edits edtHorizSpliterPos,
    // stored as HorizSpliter with default 202.
    grid->addWidget(boxGroup(QStringLiteral("Splitters"), {{QStringLiteral("Horizontal Position"), edtVertSpliterPos},
                                                           {QStringLiteral("Vertical Position"), edtHorizSpliterPos}}),
                    1, 1);
    grid->setRowStretch(2, 1);
    return page;
}

QWidget *TqmsToolsOptions::pageColors()
{
    auto *page = new QWidget;
    auto selector = [](const char *name) { return Named(new ColorSelector, name); };
    csNormalItemsF = selector("csNormalItemsF");
    csNormalItemsB = selector("csNormalItemsB");
    csHiddenItemsF = selector("csHiddenItemsF");
    csHiddenItemsB = selector("csHiddenItemsB");
    csHiddenNPaidItemsF = selector("csHiddenNPaidItemsF");
    csHiddenNPaidItemsB = selector("csHiddenNPaidItemsB");
    csNotPaidItemsF = selector("csNotPaidItemsF");
    csNotPaidItemsB = selector("csNotPaidItemsB");
    // Same order as kColorKeys and colorSelectors(); a label out of place would have the user
    // change a different colour from the one named.
    const char *const labels[8] = {
        "Normal items foreground",          "Normal items background",
        "Hidden items foreground",          "Hidden items background",
        "Hidden not paid items foreground", "Hidden not paid items background",
        "Unpaid items foreground",          "Unpaid items background",
    };
    // Must come after the eight assignments above, because the array copies the member pointers as
    // they are now.
    const auto selectors = colorSelectors();
    auto *grid = new QGridLayout(page);
    for (int i = 0; i < 8; ++i) {
        selectors[i]->setAutomaticColor(kColorKeys[i].def);
        grid->addWidget(NewLabelFor(QString::fromLatin1(labels[i]), selectors[i]), i, 0);
        grid->addWidget(selectors[i], i, 1);
    }
    btnReset = button(QStringLiteral("Default"), "btnReset");
    connect(btnReset, &QPushButton::clicked, this, &TqmsToolsOptions::btnResetClick);
    grid->addWidget(btnReset, 8, 1);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(9, 1);
    return page;
}

QWidget *TqmsToolsOptions::pageIcons()
{
    auto *page = new QWidget;
    lblDesktop = Named(new QLabel, "lblDesktop");
    lblQuick = Named(new QLabel, "lblQuick");
    lblStartup = Named(new QLabel, "lblStartup");
    lblStartupCommon = Named(new QLabel, "lblStartupCommon");
    btnDeskTop = button(QStringLiteral("Setup Desktop Icon"), "btnDeskTop");
    btnDeskTopRem = button(QStringLiteral("Remove Desktop Icon"), "btnDeskTopRem");
    btnQuickIcon = button(QStringLiteral("Setup QuickLaunch Icons"), "btnQuickIcon");
    btnRemoveQuickI = button(QStringLiteral("Remove QuickLaunch Icons"), "btnRemoveQuickI");
    btnStartup = button(QStringLiteral("Setup Startup Icon"), "btnStartup");
    btnStartupRem = button(QStringLiteral("Remove Startup Icon"), "btnStartupRem");
    btnCommon = button(QStringLiteral("Setup Common Startup Icon*"), "btnCommon");
    btnCommonRem = button(QStringLiteral("Remove Common Startup Icon*"), "btnCommonRem");
    btnAssociate = button(QStringLiteral("Associate File Type"), "btnAssociate");

    // Ties each status label and its two buttons to one shortcut location, so layout and
    // connections come from the same row.
    const struct
    {
        QLabel *label;
        QPushButton *setup;
        QPushButton *remove;
        int location;
    } rows[] = {
        {lblDesktop, btnDeskTop, btnDeskTopRem, slDesktop},
        {lblQuick, btnQuickIcon, btnRemoveQuickI, slQuickLaunch},
        {lblStartup, btnStartup, btnStartupRem, slUserStartup},
        {lblStartupCommon, btnCommon, btnCommonRem, slCommonStartup},
    };
    // Two places side by side, each its status above its two buttons.
    auto *grid = new QGridLayout(page);
    grid->setVerticalSpacing(4);
    int block = 0;
    for (const auto &r : rows) {
        // Each block takes four grid rows: label, two buttons and a gap. Block 3, for example,
        // starts at row 4 in column 1. Four blocks fill rows 0 to 7, which is why the note sits in
        // row 8; a fifth block would collide with it.
        const int row = (block / 2) * 4;
        const int column = block % 2;
        grid->addWidget(r.label, row, column);
        grid->addWidget(r.setup, row + 1, column);
        grid->addWidget(r.remove, row + 2, column);
        grid->setRowMinimumHeight(row + 3, 10);
        // The click handlers outlive this loop and the local table, so they capture a copy of the
        // number and not the reference r.
        const int location = r.location;
        connect(r.setup, &QPushButton::clicked, this, [this, location] { setupShortcut(location); });
        connect(r.remove, &QPushButton::clicked, this, [this, location] { removeShortcut(location); });
        ++block;
    }
    grid->addWidget(new QLabel(QStringLiteral("* Requires Administrator Privileges to run")), 8, 0, 1, 2);
    grid->setRowMinimumHeight(9, 10);
    grid->addWidget(btnAssociate, 10, 0);
    connect(btnAssociate, &QPushButton::clicked, this, &TqmsToolsOptions::btnAssociateClick);
    grid->setRowStretch(11, 1);
    return page;
}

// Show events can come more than once in a dialog's life. Only the first one loads the settings; a
// later load would overwrite what the user has typed.
void TqmsToolsOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Loads each control from the settings, using the same defaults for a missing key as the tables
// give, then brings the icons page up to date.
void TqmsToolsOptions::FormShow()
{
    main->setCurrentIndex(0);
    const IniFile ini(SettingsIniPath());
    auto integer = [&ini](const QString &section, const char *key, int def) {
        return ini.readInteger(section, QString::fromLatin1(key), def);
    };
    auto width = [&](CurrencyEdit *edit, const QString &section, const char *key, int def) {
        // Whole numbers become 1/10000 units: 365 turns into 3650000. Widening to qint64 before
        // the multiplication matters, since a 32-bit product would overflow for values above
        // 214748.
        edit->setValue(Currency::fromUnits(qint64(integer(section, key, def)) * 10000));
    };
    edtMinTimePeriod->setValue(integer(kGeneral, "MinimumPeriod", 0));
    grMinPeriod->setChecked(integer(kGeneral, "CheckMinimumPeriod", 0) != 0);
    edtDefBilling->setValue(ReadDefBilling(ini));
    width(edtStoreBackupCopies, QStringLiteral("Backup"), "Copies", 7);
    const auto boxes = widthBoxes();
    for (int i = 0; i < 10; ++i)
        width(boxes[i], QString::fromLatin1(kWidthKeys[i].section), kWidthKeys[i].key, kWidthKeys[i].def);
    const auto selectors = colorSelectors();
    for (int i = 0; i < 8; ++i)
        selectors[i]->setSelectedColor(integer(kColors, kColorKeys[i].key, kColorKeys[i].def));
    hotkey->setShortCut(integer(kGeneral, "Hotkey", 0));
    lblMinimize->setChecked(integer(kGeneral, "MinimizeOnStartup", 0) != 0);
    // The welcome choice is read from its own model and not from the settings file. The FileNew
    // entry that OK writes is not consulted here.
    TWelcomeModel welcome;
    welcome.loadfromfile();
    cbWelcome->setChecked(welcome.cbshowonstartup());
    cbSound->setChecked(integer(kGeneral, "Sound", 0) != 0);
    cbTray->setChecked(integer(kGeneral, "Tray", 1) != 0);
    cbTouch->setChecked(integer(kGeneral, "Touch", 0) != 0);
    BuildStartup();
}

// Explains a refused value at its control. It only informs the user; the caller must still return
// without saving.
void TqmsToolsOptions::refuse(QWidget *control, const QString &text)
{
    // Climbs from the control through its parents until one of them is a tab page, and brings that
    // page forward. This has to precede the focus and the balloon, because the control may sit on
    // a page that is not in front.
    for (QWidget *w = control; w; w = w->parentWidget())
        if (main->indexOf(w) >= 0 && main->isTabVisible(main->indexOf(w)))
            main->setCurrentWidget(w);
    control->setFocus();
    recordDialogServices().ShowBalloonAt(control, text);
}

// Turns a box's content into an int. On false the user has already been told why and value is
// unchanged, so the caller just returns.
bool TqmsToolsOptions::readWhole(CurrencyEdit *edit, bool mayBeNegative, int &value)
{
    Currency c;
    if (!edit->value(c)) {
        refuse(edit, QStringLiteral("Please enter a number here."));
        return false;
    }
    // The sign is tested before rounding, so -0.4 is refused although it would round to 0.
    if (!mayBeNegative && c < Currency()) {
        refuse(edit, QStringLiteral("A width or position cannot be negative."));
        return false;
    }
    // Fractions are accepted and rounded: 90.5 is stored as 90 and 91.5 as 92.
    if (!RoundToInteger(c, value)) {
        refuse(edit, QStringLiteral("This number is too large."));
        return false;
    }
    return true;
}

void TqmsToolsOptions::btnOKClick()
{
    // Takes down the balloon of an earlier refusal, so that it does not linger beside a value that
    // has since been corrected.
    recordDialogServices().HideBalloon();
    // Everything is checked before anything is written, so a refused value leaves the file as it was.
    if (edtMinTimePeriod->value() < 0) {
        refuse(edtMinTimePeriod, QStringLiteral("The number of minutes cannot be negative."));
        return;
    }
    Currency billing;
    if (!edtDefBilling->value(billing)) {
        refuse(edtDefBilling, QStringLiteral("Please enter an amount of money here, for example 50.00 "
                                             "(at most 922337203685477.5807)."));
        return;
    }
    if (billing < Currency()) {
        refuse(edtDefBilling, QStringLiteral("A billing rate cannot be negative."));
        return;
    }
    int copies = 0;
    if (!readWhole(edtStoreBackupCopies, true, copies))
        return;
    const auto boxes = widthBoxes();
    // The rounded widths are collected here first, because a later box may still be refused; they
    // are written only after the whole loop has passed.
    int widths[10] = {};
    for (int i = 0; i < 10; ++i)
        if (!readWhole(boxes[i], false, widths[i]))
            return;

    IniFile ini(SettingsIniPath());
    ini.writeInteger(kGeneral, QStringLiteral("MinimumPeriod"), edtMinTimePeriod->value());
    ini.writeBool(kGeneral, QStringLiteral("CheckMinimumPeriod"), grMinPeriod->isChecked());
    ini.writeString(kGeneral, QStringLiteral("DefBilling"), DecimalSettingText(billing));
    ini.writeInteger(QStringLiteral("Backup"), QStringLiteral("Copies"), copies);
    // Uses the same index for key and value as the loop in FormShow, so each width returns to the
    // box it came from.
    for (int i = 0; i < 10; ++i)
        ini.writeInteger(QString::fromLatin1(kWidthKeys[i].section), QString::fromLatin1(kWidthKeys[i].key), widths[i]);
    const auto selectors = colorSelectors();
    for (int i = 0; i < 8; ++i)
        ini.writeInteger(kColors, QString::fromLatin1(kColorKeys[i].key), selectors[i]->selectedColor());
    ini.writeInteger(kGeneral, QStringLiteral("Hotkey"), hotkey->shortCut());
    ini.writeBool(kGeneral, QStringLiteral("MinimizeOnStartup"), lblMinimize->isChecked());
    // The model is loaded before its one flag is changed, so that saving starts from the stored
    // state and not from a new object's.
    TWelcomeModel welcome;
    welcome.loadfromfile();
    welcome.setCbshowonstartup(cbWelcome->isChecked());
    const bool welcomeSaved = welcome.savetofile();
    ini.writeBool(QStringLiteral("FileNew"), QStringLiteral("FileNew"), cbWelcome->isChecked());
    ini.writeBool(kGeneral, QStringLiteral("Sound"), cbSound->isChecked());
    ini.writeBool(kGeneral, QStringLiteral("Tray"), cbTray->isChecked());
    ini.writeBool(kGeneral, QStringLiteral("Touch"), cbTouch->isChecked());
    // ini.save() stands first in the condition, so it is attempted even when the welcome file has
    // already failed. If both fail, the message names the welcome file.
    if (!ini.save() || !welcomeSaved) {
        // The dialog stays open, so the choices are not lost with it.
        TaskMessageDlg(QStringLiteral("The options could not be saved"),
                       EscapeMessageText(welcomeSaved ? ini.path() : TWelcomeModel::FileName())
                           + QStringLiteral(" cannot be written."),
                       mtError, mbOK, 0, mrOk);
        return;
    }
    // Set only after both saves have succeeded. ShowOptions reads it once the dialog has closed,
    // so a cancelled dialog cannot report a rate that was merely typed.
    m_defBilling = billing;
    accept();
}

// Drops the edited values. Shortcuts and file associations made on the icons page are already in
// effect and stay.
void TqmsToolsOptions::btnCancelClick()
{
    reject();
}

void TqmsToolsOptions::onKey(QKeyCombination key)
{
    if (key.key() == Qt::Key_F1)
        recordDialogServices().ShowHelpTopic(QStringLiteral("options"));
    else
        reject();
}

// Changes only the selectors; the settings keep their old colours until OK is pressed, and Cancel
// still discards the reset.
void TqmsToolsOptions::btnResetClick()
{
    const auto selectors = colorSelectors();
    for (int i = 0; i < 8; ++i)
        selectors[i]->setSelectedColor(kColorKeys[i].def);
}

// The order is a contract with kWidthKeys. Swapping two entries here alone would load and store
// each width under the other's key.
std::array<CurrencyEdit *, 10> TqmsToolsOptions::widthBoxes() const
{
    return {edtProjectNameW, edtProjectWorkTimeW, edtTaskNameW,        edtTaskWorkTimeW,  edtPeriodDateW,
            edtPeriodBeginTimeW, edtPeriodEndTimeW, edtPeriodWorkTimeW, edtVertSpliterPos, edtHorizSpliterPos};
}

// Foreground and background alternate, in the order of kColorKeys; pageColors, FormShow,
// btnOKClick and btnResetClick all index it that way.
std::array<ColorSelector *, 8> TqmsToolsOptions::colorSelectors() const
{
    return {csNormalItemsF,      csNormalItemsB,      csHiddenItemsF,  csHiddenItemsB,
            csHiddenNPaidItemsF, csHiddenNPaidItemsB, csNotPaidItemsF, csNotPaidItemsB};
}

// Asks for the current state of each shortcut instead of remembering it, so it can be called again
// after every change.
void TqmsToolsOptions::BuildStartup()
{
    auto show = [](int location, QLabel *label, const QString &place, QPushButton *setup, QPushButton *remove) {
        const bool exists = ShortcutExists(location, kLinkName);
        label->setText(place + (exists ? QStringLiteral(" has shortcut") : QStringLiteral(" has no shortcut")));
        // Exactly one button of the pair is enabled: setup while the link is absent, remove while
        // it exists.
        setup->setEnabled(!exists);
        remove->setEnabled(exists);
    };
    show(slDesktop, lblDesktop, QStringLiteral("Desktop"), btnDeskTop, btnDeskTopRem);
    show(slCommonStartup, lblStartupCommon, QStringLiteral("Startup (Common)"), btnCommon, btnCommonRem);
    show(slUserStartup, lblStartup, QStringLiteral("Startup (User)"), btnStartup, btnStartupRem);
    show(slQuickLaunch, lblQuick, QStringLiteral("Quick Launch"), btnQuickIcon, btnRemoveQuickI);
    // Must follow the show() calls, which would otherwise enable one of the common startup buttons
    // again. An unset check function counts as having no administrator rights. The common status
    // label stays accurate either way.
    if (m_isAdministrator && m_isAdministrator()) {
        btnAssociate->setEnabled(true);
    } else {
        btnCommon->setEnabled(false);
        btnCommonRem->setEnabled(false);
        btnAssociate->setEnabled(false);
    }
}

void TqmsToolsOptions::setupShortcut(int location)
{
    QString error;
    QString linkPath;
    // The icon goes first, so the new entry shows it at once; an entry without it still works.
    InstallApplicationIcon(kIconSource, kIconName);
    if (!CreateShortcut(QCoreApplication::applicationFilePath(), location, QString(), linkPath, kLinkName, {},
                        QString(), kIconName, &error))
        TaskMessageDlg(QStringLiteral("The shortcut could not be made"), EscapeMessageText(error), mtError,
                       mbOK, 0, mrOk);
    // Runs after a failure too, so the label and buttons reflect what is really there and not what
    // was attempted.
    BuildStartup();
}

// Removes the link found by location and kLinkName. The installed icon is left in place, as other
// shortcuts and the file type use the same one.
void TqmsToolsOptions::removeShortcut(int location)
{
    QString error;
    if (!RemoveShortcut(location, kLinkName, &error))
        TaskMessageDlg(QStringLiteral("The shortcut could not be removed"), EscapeMessageText(error), mtError,
                       mbOK, 0, mrOk);
    BuildStartup();
}

void TqmsToolsOptions::btnAssociateClick()
{
    TFileType type;
    type.extension = QStringLiteral(".qmz");
    type.mimeType = QStringLiteral("application/x-quillmark");
    type.description = QStringLiteral("Quillmark data file");
    type.appName = kLinkName;
    type.iconName = kIconName;
    QString error;
    // Installed before registering, because the file type refers to the icon by name. The result
    // is not a condition for going on.
    InstallApplicationIcon(kIconSource, kIconName);
    if (!RegisterFileAssociation(type, QCoreApplication::applicationFilePath(), &error)) {
        TaskMessageDlg(QStringLiteral("The file type could not be associated"), EscapeMessageText(error),
                       mtError, mbOK, 0, mrOk);
        // Leaves before the confirmation below, so success is reported only when the registration
        // went through.
        return;
    }
    TaskInfoBox(QString(), QStringLiteral("File Associations Registered"), QString());
}

std::optional<Currency> ShowOptions(QWidget *mainWindow)
{
    // Created without a parent, hence the explicit centring. The size is already fixed by the
    // constructor, so rect() can be used before the dialog is shown: with the main window's centre
    // at (800, 500) and a size of 480 by 369, the offset is (239, 184) and the dialog goes to
    // (561, 316). Without a main window the placement is left to Qt.
    TqmsToolsOptions dialog;
    if (mainWindow)
        dialog.move(mainWindow->frameGeometry().center() - dialog.rect().center());
    dialog.exec();
    return dialog.defBilling();
}
