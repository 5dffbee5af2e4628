/*
 * Opens the options dialog against settings files in a temporary home and checks both directions:
 * what the controls show for the stored values, and what OK, Cancel and the icon buttons leave on
 * disk. Each test starts from a fresh home, message box recorder and service recorder, so one
 * without writeIni() sees the defaults. The usual path is to write settings, call open(), change
 * controls by their object names, press a button, and then read the result from the files, the
 * recorders or the dialog. File associations and startup entries go to folders that the
 * environment redirects below the same home.
 */
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "tests/app/dialogs/DialogFixture.h"
#include "common/ProductFolders.h"
#include "app/dialogs/qmbToolsOptions.h"
#include "app/dialogs/qmbWelcomeModel.h"
#include "platform/ini/IniFile.h"
#include "platform/widgets/ColorSelector.h"
#include "platform/widgets/CurrencyEdit.h"
#include "platform/widgets/HotKeyEdit.h"

// The options dialog shown offscreen in a temporary home: what it reads, what OK writes, and the
// shortcuts of its last page in temporary XDG folders.
class tst_toolsOptions : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test runs init() and cleanup() around every data row as well as every test, so no row
    // sees files or dialogs of the one before.
    void init();
    void cleanup();
    void pureRules_data();
    void pureRules();
    void everyControl_data();
    void everyControl();
    void pagesAndCaptions();
    void pageKeysSkipTheHiddenPage_data();
    void pageKeysSkipTheHiddenPage();
    void okWritesInTheTablesOrder();
    void closingWithoutOkWritesNothing_data();
    void closingWithoutOkWritesNothing();
    void defaultColoursThenCancel();
    void damagedSettingsGiveTheDefaults();
    void refusedValues_data();
    void refusedValues();
    void helpKey();
    void showOptionsReturnsTheRate();
    void startupIcons_data();
    void startupIcons();
    void withoutAdministratorRights();
    void associateFileType();
    void screenshots();

private:
    // Replaces the dialog of the previous call; pointers to that dialog or its children are
    // invalid afterwards.
    TqmsToolsOptions *open(bool administrator = true);
    // Gives "<missing>" for a key that is not in the file, so a test can tell it from a key with
    // an empty value.
    static QString iniValue(const QString &section, const QString &key);
    // Takes lines of the form section|key|value; neither a bar nor a line break can be part of a
    // value.
    static void writeIni(const QString &text);

    TempHomeFixture *m_home = nullptr;
    ScriptedMessageBoxPresenter *m_boxes = nullptr;
    RecordingServices *m_services = nullptr;
    TqmsToolsOptions *m_dialog = nullptr;
    // XDG_CONFIG_DIRS as it was before the test, put back by cleanup().
    QByteArray m_oldConfigDirs;
    bool m_hadConfigDirs = false;
};

void tst_toolsOptions::init()
{
    // Comes first because the paths set up below lie inside this home.
    m_home = new TempHomeFixture;
    // qgetenv() gives an empty array both for an unset and for an empty variable, so whether it
    // was set is kept separately.
    m_hadConfigDirs = qEnvironmentVariableIsSet("XDG_CONFIG_DIRS");
    m_oldConfigDirs = qgetenv("XDG_CONFIG_DIRS");
    // The startup entry for all users is written below this folder, so it lands in the temporary
    // home and not in the system's configuration.
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_home->home() + "/etc-xdg"));
    // Runs after the home and the environment are redirected, so the folders are made there.
    EnsureProductFolders();
    // The dialog is not handed these two recorders, yet the tests read its messages and balloons
    // from them. Both have to exist before open() is called.
    m_boxes = new ScriptedMessageBoxPresenter;
    m_services = new RecordingServices;
}

void tst_toolsOptions::cleanup()
{
    // The dialog goes first, while the recorders and the home it may still use are there; the home
    // goes last.
    delete m_dialog;
    // open() deletes what this pointer holds, so a stale value would be deleted a second time by
    // the next test.
    m_dialog = nullptr;
    delete m_services;
    delete m_boxes;
    // A variable that was not set is removed again, since setting it to an empty text would leave
    // a different environment.
    if (m_hadConfigDirs)
        qputenv("XDG_CONFIG_DIRS", m_oldConfigDirs);
    else
        qunsetenv("XDG_CONFIG_DIRS");
    delete m_home;
}

TqmsToolsOptions *tst_toolsOptions::open(bool administrator)
{
    delete m_dialog;
    m_dialog = new TqmsToolsOptions;
    // The answer is set before the dialog is shown, and fixed by the caller, so the result does
    // not depend on the account that runs the tests.
    m_dialog->setAdministratorTest([administrator] { return administrator; });
    m_dialog->show();
    return m_dialog;
}

QString tst_toolsOptions::iniValue(const QString &section, const QString &key)
{
    // A new object for each call, so the answer comes from the file and not from an earlier
    // reading.
    const IniFile ini(SettingsIniPath());
    return ini.valueExists(section, key) ? ini.readString(section, key) : QStringLiteral("<missing>");
}

void tst_toolsOptions::writeIni(const QString &text)
{
    IniFile ini(SettingsIniPath());
    for (const QString &line : text.split('\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split('|');
        ini.writeString(parts[0], parts[1], parts[2]);
    }
    QVERIFY(ini.save());
}

void tst_toolsOptions::pureRules_data()
{
    // Amounts count in ten-thousandths: 1806000 units are 180.6.
    QTest::addColumn<qint64>("units");
    QTest::addColumn<bool>("fits");
    QTest::addColumn<int>("rounded");
    QTest::addColumn<QString>("setting");
    QTest::newRow("typed width 180.6") << qint64(1806000) << true << 181 << "180.6";
    // A half goes to the even neighbour: 180.5 gives 180, while 181.5 in the next row gives 182.
    // Plain rounding up would give 181 here.
    QTest::newRow("half to even down") << qint64(1805000) << true << 180 << "180.5";
    QTest::newRow("half to even up") << qint64(1815000) << true << 182 << "181.5";
    // The same rule below zero: -2.5 lies between -3 and -2 and goes to the even -2.
    QTest::newRow("negative half") << qint64(-25000) << true << -2 << "-2.5";
    QTest::newRow("zero") << qint64(0) << true << 0 << "0.0";
    // The setting text keeps at least one decimal, so a whole 50 is written as 50.0, and it drops
    // zeros at the end beyond that.
    QTest::newRow("whole rate") << qint64(500000) << true << 50 << "50.0";
    QTest::newRow("four decimals") << qint64(123456) << true << 12 << "12.3456";
    // 21474836480000 units are 2147483648, one more than the largest 32-bit int, so rounding must
    // report failure. The text form has no such limit.
    QTest::newRow("beyond int") << qint64(21474836480000) << false << 0 << "2147483648.0";
}

void tst_toolsOptions::pureRules()
{
    QFETCH(qint64, units);
    QFETCH(bool, fits);
    QFETCH(int, rounded);
    QFETCH(QString, setting);
    // No row expects -7, so a result that was reported as fitting but never stored is noticed.
    int result = -7;
    QCOMPARE(RoundToInteger(Currency::fromUnits(units), result), fits);
    if (fits)
        QCOMPARE(result, rounded);
    QCOMPARE(DecimalSettingText(Currency::fromUnits(units)), setting);
}

// Each control with its key, the value it shows for a missing key, a value the user gives it and
// the text OK writes for that value.
void tst_toolsOptions::everyControl_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("written");
    auto row = [](const char *control, const char *section, const char *key, const char *shown,
                  const char *given, const char *written) {
        // The key is part of the row name, so a failure shows the setting as well as the control.
        QTest::newRow(control + QByteArray(" ") + key)
            << control << section << key << shown << given << written;
    };
    row("edtMinTimePeriod", "General", "MinimumPeriod", "0", "12", "12");
    row("grMinPeriod", "General", "CheckMinimumPeriod", "0", "1", "1");
    // An emptied rate counts as zero and is written as 0.0, not left out.
    row("edtDefBilling", "General", "DefBilling", "0.00", "", "0.0");
    // The rate keeps its decimals, unlike the widths and splitter positions below, which are
    // rounded to whole numbers.
    row("edtDefBilling", "General", "DefBilling", "0.00", "75.125", "75.125");
    row("edtStoreBackupCopies", "Backup", "Copies", "7.00", "30", "30");
    row("edtProjectNameW", "Projects", "Col1", "175.00", "180.6", "181");
    // The comma is taken as a thousands separator and the rest rounded: 1,200.4 is written as
    // 1200.
    row("edtProjectWorkTimeW", "Projects", "Col2", "85.00", "1,200.4", "1200");
    row("edtTaskNameW", "Tasks", "Col1", "175.00", "100", "100");
    row("edtTaskWorkTimeW", "Tasks", "Col2", "85.00", "101", "101");
    row("edtPeriodDateW", "Periods", "Col0", "175.00", "102", "102");
    row("edtPeriodBeginTimeW", "Periods", "Col1", "90.00", "103", "103");
    row("edtPeriodEndTimeW", "Periods", "Col2", "90.00", "104", "104");
    row("edtPeriodWorkTimeW", "Periods", "Col3", "90.00", "105", "105");
    row("edtVertSpliterPos", "General", "VerticalSpliter", "365.00", "400", "400");
    row("edtHorizSpliterPos", "General", "HorizSpliter", "202.00", "250", "250");
    // The default colours are the decimal forms of the ones in defaultColoursThenCancel(): 32768
    // is 0x008000, 8421504 is 0x808080 and 16777215 is 0xFFFFFF.
    row("csNormalItemsF", "Colors", "NormalItemsForegroundColor", "32768", "255", "255");
    row("csNormalItemsB", "Colors", "NormalItemsBackgroundColor", "16777215", "65535", "65535");
    row("csHiddenItemsF", "Colors", "HiddenItemsForegroundColor", "8421504", "1", "1");
    row("csHiddenItemsB", "Colors", "HiddenItemsBackgroundColor", "16777215", "2", "2");
    row("csHiddenNPaidItemsF", "Colors", "HiddenNotPaidItemsForegroundColor", "128", "3", "3");
    row("csHiddenNPaidItemsB", "Colors", "HiddenNotPaidItemsBackgroundColor", "16777215", "4", "4");
    row("csNotPaidItemsF", "Colors", "NotPaidItemsForegroundColor", "0", "5", "5");
    row("csNotPaidItemsB", "Colors", "NotPaidItemsBackgroundColor", "16777215", "6", "6");
    // 81 is the code of the letter Q, and the two modifier bits add 49152.
    row("hotkey", "General", "Hotkey", "0", "49233", "49233");   // Ctrl+Alt+Q
    row("lblMinimize", "General", "MinimizeOnStartup", "0", "1", "1");
    row("cbWelcome", "FileNew", "FileNew", "1", "0", "0");
    row("cbSound", "General", "Sound", "0", "1", "1");
    row("cbTray", "General", "Tray", "1", "0", "0");
    row("cbTouch", "General", "Touch", "0", "1", "1");
}

void tst_toolsOptions::everyControl()
{
    QFETCH(QString, control);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, shown);
    QFETCH(QString, given);
    QFETCH(QString, written);

    TqmsToolsOptions *dlg = open();
    QWidget *w = dlg->findChild<QWidget *>(control);
    QVERIFY(w);
    // Stays empty if the control is of none of the kinds below, and the comparison with the
    // expected text then fails.
    QString now;
    // Each branch reads the value on display first and only then sets the new one, so both halves
    // of the row are covered in one pass.
    if (auto *spin = qobject_cast<QSpinBox *>(w)) {
        now = QString::number(spin->value());
        spin->setValue(given.toInt());
    } else if (auto *group = qobject_cast<QGroupBox *>(w)) {
        now = group->isChecked() ? "1" : "0";
        group->setChecked(given == "1");
    } else if (auto *edit = qobject_cast<CurrencyEdit *>(w)) {
        now = edit->text();
        edit->setText(given);
    } else if (auto *colors = qobject_cast<ColorSelector *>(w)) {
        now = QString::number(colors->selectedColor());
        colors->setSelectedColor(given.toInt());
    } else if (auto *keys = qobject_cast<HotKeyEdit *>(w)) {
        now = QString::number(keys->shortCut());
        keys->setShortCut(given.toInt());
    } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
        now = check->isChecked() ? "1" : "0";
        check->setChecked(given == "1");
    }
    QCOMPARE(now, shown);
    // Opening the dialog and changing a control must not write anything; the key appears only
    // after OK.
    QCOMPARE(iniValue(section, key), QStringLiteral("<missing>"));

    child<QPushButton>(dlg, "btnOK")->click();
    QCOMPARE(dlg->result(), int(QDialog::Accepted));
    QCOMPARE(iniValue(section, key), written);
    // This choice has a second home: OK also stores it in the file of the welcome model, and both
    // have to agree.
    if (control == "cbWelcome") {
        TWelcomeModel model;
        QVERIFY(model.loadfromfile());
        QCOMPARE(model.cbshowonstartup(), given == "1");
    }
    // After OK the dialog hands the rate back as an amount, equal to the typed text parsed on its
    // own. The empty text is included and must parse too.
    if (control == "edtDefBilling") {
        Currency typed;
        QVERIFY(ParseCurrencyText(given, typed));
        QCOMPARE(dlg->defBilling(), std::optional<Currency>(typed));
    }
}

void tst_toolsOptions::pagesAndCaptions()
{
    TqmsToolsOptions *dlg = open();
    QCOMPARE(dlg->windowTitle(), QStringLiteral("Options"));
    // 480 x 369, or larger where the fonts need room for every tab; never resizable.
    QVERIFY(dlg->width() >= 480 && dlg->height() >= 369);
    // Equal limits fix the size without tying the test to the fonts of the machine.
    QCOMPARE(dlg->minimumSize(), dlg->maximumSize());
    // A tab bar that asks for more width than the tab widget has would show scroll buttons and
    // hide some of the tabs.
    QVERIFY(child<QTabWidget>(dlg, "main")->tabBar()->sizeHint().width() <= child<QTabWidget>(dlg, "main")->width());
    auto *tabs = child<QTabWidget>(dlg, "main");
    // The blanks around the captions belong to them and are compared exactly.
    const QStringList captions{"  General  ", "  Columns Widths  ", "  Color Settings  ", "   Startup Icons  "};
    const QStringList pages{"tsMain", "tsColumnWidth", "tsColors", "tsIcons"};
    QCOMPARE(tabs->count(), 4);
    for (int i = 0; i < 4; ++i) {
        QCOMPARE(tabs->tabText(i), captions[i]);
        QCOMPARE(tabs->widget(i)->objectName(), pages[i]);
        QVERIFY(tabs->isTabVisible(i));
    }
    // The backup page holds its value but is never shown, nor offered as a tab.
    auto *backup = child<QWidget>(dlg, "tsSave");
    // The page still exists as a child of the dialog, so its control can be found and its value
    // written by OK, but the tab widget does not contain it.
    QCOMPARE(tabs->indexOf(backup), -1);
    QVERIFY(!backup->isVisibleTo(dlg));
    QCOMPARE(tabs->currentIndex(), 0);
    QCOMPARE(child<QGroupBox>(dlg, "grMinPeriod")->title(),
             QStringLiteral("Correct small  time periods on Application Startup"));
}

void tst_toolsOptions::pageKeysSkipTheHiddenPage_data()
{
    // The widget that starts with the focus; "tabs" means the tab bar itself.
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("pages");   // the pages shown after each key, from General
    // The fourth key wraps from the last page to General and the fifth goes on from there, so a
    // hidden page in the cycle would show up as an extra step.
    QTest::newRow("Ctrl+Tab") << "cbSound" << int(Qt::ControlModifier) << int(Qt::Key_Tab)
                              << QStringList{"tsColumnWidth", "tsColors", "tsIcons", "tsMain", "tsColumnWidth"};
    // Qt reports Tab with Shift held as Key_Backtab, so the key has to be named that way.
    QTest::newRow("Ctrl+Shift+Tab") << "cbSound" << int(Qt::ControlModifier | Qt::ShiftModifier)
                                    << int(Qt::Key_Backtab)
                                    << QStringList{"tsIcons", "tsColors", "tsColumnWidth", "tsMain", "tsIcons"};
    // Arrow keys on the tab bar stop at the last tab instead of wrapping, which is why tsIcons
    // comes twice.
    QTest::newRow("Right on the tabs") << "tabs" << int(Qt::NoModifier) << int(Qt::Key_Right)
                                       << QStringList{"tsColumnWidth", "tsColors", "tsIcons", "tsIcons"};
}

void tst_toolsOptions::pageKeysSkipTheHiddenPage()
{
    QFETCH(QString, focus);
    QFETCH(int, modifiers);
    QFETCH(int, key);
    QFETCH(QStringList, pages);
    TqmsToolsOptions *dlg = open();
    // Focus and key handling need the window on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    auto *tabs = child<QTabWidget>(dlg, "main");
    if (focus == "tabs")
        tabs->tabBar()->setFocus();
    else
        child<QWidget>(dlg, qPrintable(focus))->setFocus();
    QStringList shown;
    for (int i = 0; i < pages.size(); ++i) {
        // The focus widget is asked for again on every turn, because changing the page can move
        // the focus.
        QTest::keyClick(dlg->focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        // The page shown is always the one whose tab is selected.
        QVERIFY(tabs->isTabVisible(tabs->currentIndex()));
        QCOMPARE(tabs->tabBar()->currentIndex(), tabs->currentIndex());
        shown << tabs->currentWidget()->objectName();
    }
    QCOMPARE(shown, pages);
}

void tst_toolsOptions::okWritesInTheTablesOrder()
{
    // There is no settings file yet, so the sections and keys below stand in the order in which OK
    // wrote them.
    TqmsToolsOptions *dlg = open();
    child<QPushButton>(dlg, "btnOK")->click();
    const IniFile ini(SettingsIniPath());
    QCOMPARE(ini.sections(), (QStringList{"General", "Backup", "Projects", "Tasks", "Periods", "Colors", "FileNew"}));
    QCOMPARE(ini.readSection("General"),
             (QStringList{"MinimumPeriod", "CheckMinimumPeriod", "DefBilling", "VerticalSpliter", "HorizSpliter",
                          "Hotkey", "MinimizeOnStartup", "Sound", "Tray", "Touch"}));
    // Periods is the one section whose columns start at Col0; Projects and Tasks start at Col1.
    QCOMPARE(ini.readSection("Periods"), (QStringList{"Col0", "Col1", "Col2", "Col3"}));
}

void tst_toolsOptions::closingWithoutOkWritesNothing_data()
{
    // 0 clicks the button, 1 and 2 send a key to a check box inside the dialog.
    QTest::addColumn<int>("how");
    QTest::newRow("Cancel") << 0;
    QTest::newRow("Esc") << 1;
    QTest::newRow("Ctrl+W") << 2;
}

void tst_toolsOptions::closingWithoutOkWritesNothing()
{
    QFETCH(int, how);
    // Both values differ from the defaults, so the checks after opening show that the file was
    // really read.
    writeIni("General|Sound|1\nColors|NormalItemsForegroundColor|255");
    QFile file(SettingsIniPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    TqmsToolsOptions *dlg = open();
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    QVERIFY(child<QCheckBox>(dlg, "cbSound")->isChecked());
    QCOMPARE(child<ColorSelector>(dlg, "csNormalItemsF")->selectedColor(), 255);
    // Two unsaved changes are made, so that closing has something it could wrongly write.
    child<QCheckBox>(dlg, "cbSound")->setChecked(false);
    child<CurrencyEdit>(dlg, "edtProjectNameW")->setText("300");
    // The keys are sent to a child control, so this also shows that they reach the dialog from
    // there.
    QWidget *focus = child<QCheckBox>(dlg, "cbTray");
    focus->setFocus();
    if (how == 0)
        child<QPushButton>(dlg, "btnCancel")->click();
    else if (how == 1)
        QTest::keyClick(focus, Qt::Key_Escape);
    else
        QTest::keyClick(focus, Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!dlg->isVisible());
    QCOMPARE(dlg->result(), int(QDialog::Rejected));
    // Without OK there is no rate, not even the one that was on display.
    QVERIFY(!dlg->defBilling());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The file is compared byte for byte, so rewriting it with the same values in another order
    // would fail too.
    QCOMPARE(file.readAll(), before);
    // The welcome choice lives in a file of its own, which must not appear either.
    QVERIFY(!QFile::exists(TWelcomeModel::FileName()));
}

void tst_toolsOptions::defaultColoursThenCancel()
{
    // Two colours that differ from the defaults, so the reset has something to change.
    writeIni("Colors|NormalItemsForegroundColor|255\nColors|NotPaidItemsBackgroundColor|65280");
    TqmsToolsOptions *dlg = open();
    child<QPushButton>(dlg, "btnReset")->click();
    const QList<std::pair<const char *, int>> defaults{
        {"csNormalItemsF", 0x008000}, {"csNormalItemsB", 0xFFFFFF}, {"csHiddenItemsF", 0x808080},
        {"csHiddenItemsB", 0xFFFFFF}, {"csHiddenNPaidItemsF", 0x000080}, {"csHiddenNPaidItemsB", 0xFFFFFF},
        {"csNotPaidItemsF", 0}, {"csNotPaidItemsB", 0xFFFFFF}};
    for (const auto &[name, value] : defaults)
        QCOMPARE(child<ColorSelector>(dlg, name)->selectedColor(), value);
    child<QPushButton>(dlg, "btnCancel")->click();
    // The reset changes only the controls. After Cancel the two stored colours are as before, and
    // no default has been written for a key that was missing.
    QCOMPARE(iniValue("Colors", "NormalItemsForegroundColor"), QStringLiteral("255"));
    QCOMPARE(iniValue("Colors", "NotPaidItemsBackgroundColor"), QStringLiteral("65280"));
    QCOMPARE(iniValue("Colors", "HiddenItemsForegroundColor"), QStringLiteral("<missing>"));
}

void tst_toolsOptions::damagedSettingsGiveTheDefaults()
{
    // Bytes that are no UTF-16 settings file at all, then values of the wrong type.
    QFile file(SettingsIniPath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray("\x00\xff[General]\x01Sound=\xfe\xfe\n", 16));
    file.close();
    // Unreadable settings must neither stop the dialog from opening nor change what it shows:
    // Sound off, Tray on and the usual widths.
    TqmsToolsOptions *dlg = open();
    QVERIFY(!child<QCheckBox>(dlg, "cbSound")->isChecked());
    QVERIFY(child<QCheckBox>(dlg, "cbTray")->isChecked());
    QCOMPARE(child<CurrencyEdit>(dlg, "edtProjectNameW")->text(), QStringLiteral("175.00"));

    // Removed first, so that the damaged bytes play no part in the next case.
    QFile::remove(SettingsIniPath());
    writeIni("General|DefBilling|lots\nGeneral|Tray|no\nProjects|Col1|wide\nColors|NormalItemsForegroundColor|red\n"
             "General|Hotkey|x\nGeneral|MinimumPeriod|5.5");
    dlg = open();
    QCOMPARE(child<CurrencyEdit>(dlg, "edtDefBilling")->text(), QStringLiteral("0.00"));
    // Tray is on by default and "no" is not a value it accepts, so it stays on instead of being
    // read as off.
    QVERIFY(child<QCheckBox>(dlg, "cbTray")->isChecked());
    QCOMPARE(child<CurrencyEdit>(dlg, "edtProjectNameW")->text(), QStringLiteral("175.00"));
    QCOMPARE(child<ColorSelector>(dlg, "csNormalItemsF")->selectedColor(), 32768);
    QCOMPARE(child<HotKeyEdit>(dlg, "hotkey")->shortCut(), 0);
    // A minute count must be a whole number; 5.5 is not cut to 5 but gives the default 0.
    QCOMPARE(child<QSpinBox>(dlg, "edtMinTimePeriod")->value(), 0);

    QFile::remove(SettingsIniPath());
    // This is a valid number, but far beyond what a Currency can hold, so it too gives the
    // default.
    writeIni("General|DefBilling|1e300");
    dlg = open();
    QCOMPARE(child<CurrencyEdit>(dlg, "edtDefBilling")->text(), QStringLiteral("0.00"));
}

void tst_toolsOptions::refusedValues_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("given");
    // The page that must be in front after the refusal, the one with the control at fault.
    QTest::addColumn<QString>("page");
    QTest::newRow("negative minutes") << "edtMinTimePeriod" << "-5" << "tsMain";
    QTest::newRow("negative width") << "edtTaskNameW" << "-10" << "tsColumnWidth";
    // Parentheses are the bookkeeping form of a minus sign, so this is -10 and refused like the
    // row above.
    QTest::newRow("negative in parentheses") << "edtVertSpliterPos" << "(10.00)" << "tsColumnWidth";
    // The amount itself fits a Currency, but a width is stored as an int, which ends at
    // 2147483647.
    QTest::newRow("width beyond int") << "edtPeriodDateW" << "3000000000" << "tsColumnWidth";
    // Times 10000 this is 9223372036854780000, just over the largest 64-bit integer,
    // 9223372036854775807.
    QTest::newRow("rate beyond currency") << "edtDefBilling" << "922337203685478" << "tsMain";
    QTest::newRow("rate not a number") << "edtDefBilling" << "-" << "tsMain";
    QTest::newRow("negative rate") << "edtDefBilling" << "-12.50" << "tsMain";
    // A comma only separates thousands, as in 1,200.4. Dropping it here would turn 12.5 into 125,
    // so the text is refused.
    QTest::newRow("rate with a decimal comma") << "edtDefBilling" << "12,5" << "tsMain";
}

void tst_toolsOptions::refusedValues()
{
    QFETCH(QString, control);
    QFETCH(QString, given);
    QFETCH(QString, page);
    writeIni("General|Sound|1");
    TqmsToolsOptions *dlg = open();
    QWidget *w = dlg->findChild<QWidget *>(control);
    // The minutes are the one value held in a spin box; the other controls take the text as typed.
    if (auto *spin = qobject_cast<QSpinBox *>(w))
        spin->setValue(given.toInt());
    else
        qobject_cast<CurrencyEdit *>(w)->setText(given);
    child<QTabWidget>(dlg, "main")->setCurrentIndex(4);
    // A valid change beside the refused one; it must not be written on its own.
    child<QCheckBox>(dlg, "cbSound")->setChecked(false);
    child<QPushButton>(dlg, "btnOK")->click();
    QVERIFY(dlg->isVisible());
    QVERIFY(!dlg->defBilling());
    // One balloon, anchored at the control at fault.
    QCOMPARE(m_services->anchors, QStringList{control});
    QVERIFY(!m_services->balloons.constFirst().isEmpty());
    QCOMPARE(child<QTabWidget>(dlg, "main")->currentWidget()->objectName(), page);
    QCOMPARE(iniValue("General", "Sound"), QStringLiteral("1"));
    // MinimumPeriod is the first key OK writes, so its absence shows that the values are checked
    // before anything is saved.
    QCOMPARE(iniValue("General", "MinimumPeriod"), QStringLiteral("<missing>"));
}

void tst_toolsOptions::helpKey()
{
    TqmsToolsOptions *dlg = open();
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    // The key is sent to a control and not to the dialog, since that is where the focus is when a
    // user asks for help.
    QTest::keyClick(child<QCheckBox>(dlg, "cbSound"), Qt::Key_F1);
    QCOMPARE(m_services->topics, QStringList{"options"});
    QVERIFY(dlg->isVisible());
}

void tst_toolsOptions::showOptionsReturnsTheRate()
{
    writeIni("General|DefBilling|42.5");
    bool seen = false;
    // ShowOptions() does not return until the dialog closes, so the click is queued beforehand and
    // runs inside the dialog's own event loop.
    QTimer::singleShot(0, this, [&seen] {
        auto *dlg = qobject_cast<TqmsToolsOptions *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        // The stored 42.5 is shown with two decimals; OK writes it back in the shorter form.
        seen = dlg->findChild<CurrencyEdit *>("edtDefBilling")->text() == "42.50";
        dlg->findChild<QPushButton *>("btnOK")->click();
    });
    const std::optional<Currency> rate = ShowOptions();
    // Proves that the queued code met the dialog and read the right text; the rate alone would not
    // show that.
    QVERIFY(seen);
    // 42.5 is 425000 ten-thousandths.
    QCOMPARE(rate, std::optional<Currency>(Currency::fromUnits(425000)));
    QCOMPARE(iniValue("General", "DefBilling"), QStringLiteral("42.5"));

    QTimer::singleShot(0, this, [] {
        if (QWidget *dlg = QApplication::activeModalWidget())
            dlg->findChild<QPushButton *>("btnCancel")->click();
    });
    // Cancel returns no value at all, which the caller can tell apart from a rate of zero.
    QVERIFY(!ShowOptions());
}

void tst_toolsOptions::startupIcons_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("remove");
    QTest::addColumn<QString>("label");
    // The name of the place as it starts the status text.
    QTest::addColumn<QString>("place");
    // Path of the entry below the temporary home.
    QTest::addColumn<QString>("file");
    QTest::newRow("desktop") << "btnDeskTop" << "btnDeskTopRem" << "lblDesktop" << "Desktop"
                             << "/Desktop/Quillmark.desktop";
    QTest::newRow("quick launch") << "btnQuickIcon" << "btnRemoveQuickI" << "lblQuick" << "Quick Launch"
                                  << "/.local/share/applications/Quillmark.desktop";
    QTest::newRow("user startup") << "btnStartup" << "btnStartupRem" << "lblStartup" << "Startup (User)"
                                  << "/.config/autostart/Quillmark.desktop";
    // This path matches the folder that init() puts into XDG_CONFIG_DIRS; the two have to change
    // together.
    QTest::newRow("common startup") << "btnCommon" << "btnCommonRem" << "lblStartupCommon"
                                    << "Startup (Common)" << "/etc-xdg/autostart/Quillmark.desktop";
}

void tst_toolsOptions::startupIcons()
{
    QFETCH(QString, setup);
    QFETCH(QString, remove);
    QFETCH(QString, label);
    QFETCH(QString, place);
    QFETCH(QString, file);
    const QString path = m_home->home() + file;
    // Another program's entry beside ours stays whatever we do.
    const QString neighbour = QFileInfo(path).absolutePath() + "/other.desktop";
    // The folder may not exist in a fresh home, and the neighbour's file needs it before the
    // dialog is opened.
    QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
    QFile other(neighbour);
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.write("[Desktop Entry]\n");
    other.close();

    TqmsToolsOptions *dlg = open();
    auto *setupButton = child<QPushButton>(dlg, setup.toLatin1());
    auto *removeButton = child<QPushButton>(dlg, remove.toLatin1());
    auto *status = child<QLabel>(dlg, label.toLatin1());
    // The label and the two buttons always show the same state: without an entry only the setup
    // button can be used, and with one only the remove button.
    QCOMPARE(status->text(), place + " has no shortcut");
    QVERIFY(setupButton->isEnabled());
    QVERIFY(!removeButton->isEnabled());

    setupButton->click();
    QCOMPARE(m_boxes->count(), 0);
    QCOMPARE(status->text(), place + " has shortcut");
    QVERIFY(!setupButton->isEnabled());
    QVERIFY(removeButton->isEnabled());
    QVERIFY(QFile::exists(path));
    // Our entry and the neighbour's, so nothing else, such as a temporary file, was left in the
    // folder.
    QCOMPARE(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files).size(), 2);
    QVERIFY(QFile::exists(m_home->home() + "/.local/share/icons/hicolor/scalable/apps/quillmark.svg"));
    const bool executable = QFileInfo(path).isExecutable();
    // Only the entry on the desktop is marked executable; the ones in the menu and autostart
    // folders are not.
    QCOMPARE(executable, setup == "btnDeskTop");

    // A dialog opened later sees the same state.
    dlg = open();
    QCOMPARE(child<QLabel>(dlg, label.toLatin1())->text(), place + " has shortcut");
    // open() deleted the first dialog along with the buttons and the label found above, so every
    // control is looked up again.
    child<QPushButton>(dlg, remove.toLatin1())->click();
    QCOMPARE(child<QLabel>(dlg, label.toLatin1())->text(), place + " has no shortcut");
    QVERIFY(child<QPushButton>(dlg, setup.toLatin1())->isEnabled());
    QVERIFY(!child<QPushButton>(dlg, remove.toLatin1())->isEnabled());
    QVERIFY(!QFile::exists(path));
    QVERIFY(QFile::exists(neighbour));
}

void tst_toolsOptions::withoutAdministratorRights()
{
    TqmsToolsOptions *dlg = open(false);
    // These three act for all users, so they are disabled without the rights; the desktop and the
    // user's own startup stay available.
    for (const char *name : {"btnCommon", "btnCommonRem", "btnAssociate"})
        QVERIFY2(!child<QPushButton>(dlg, name)->isEnabled(), name);
    QVERIFY(child<QPushButton>(dlg, "btnDeskTop")->isEnabled());
    QVERIFY(child<QPushButton>(dlg, "btnStartup")->isEnabled());
    dlg = open(true);
    QVERIFY(child<QPushButton>(dlg, "btnCommon")->isEnabled());
    // Rights alone do not enable it: there is no common entry yet that could be removed.
    QVERIFY(!child<QPushButton>(dlg, "btnCommonRem")->isEnabled());
    QVERIFY(child<QPushButton>(dlg, "btnAssociate")->isEnabled());
}

void tst_toolsOptions::associateFileType()
{
    TqmsToolsOptions *dlg = open();
    child<QPushButton>(dlg, "btnAssociate")->click();
    // Success is reported in a single information box, unlike the icon buttons, which change only
    // their label.
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().kind, MessageBoxRequest::Info);
    QCOMPARE(m_boxes->last().title, QString());
    QCOMPARE(m_boxes->last().text, QStringLiteral("File Associations Registered"));
    const QString data = m_home->home() + "/.local/share";
    QVERIFY(QFile::exists(data + "/mime/packages/quillmark-qmz.xml"));
    QVERIFY(QFile::exists(data + "/applications/quillmark-qmz.desktop"));
    QFile apps(m_home->configHome() + "/mimeapps.list");
    QVERIFY(apps.open(QIODevice::ReadOnly));
    // The association goes into the user's list of default programs, a file shared with other
    // programs.
    QVERIFY(apps.readAll().contains("application/x-quillmark=quillmark-qmz.desktop;"));

    // A shared file we cannot read as text is left alone, and the user is told.
    apps.close();
    QVERIFY(apps.open(QIODevice::WriteOnly));
    // The length is given because the bytes include a zero, which would end the text early.
    apps.write(QByteArray("\xff\xfe\x00[", 4));
    apps.close();
    child<QPushButton>(dlg, "btnAssociate")->click();
    QCOMPARE(m_boxes->count(), 2);
    QCOMPARE(m_boxes->last().dlgType, mtError);
    QVERIFY(apps.open(QIODevice::ReadOnly));
    // Refusing must leave the file exactly as it was, since entries of other programs may be in
    // it.
    QCOMPARE(apps.readAll(), QByteArray("\xff\xfe\x00[", 4));
}

void tst_toolsOptions::screenshots()
{
    const QString folder = qEnvironmentVariable("QM_SCREENSHOTS");
    // Runs only on request; without the variable the test counts as skipped, not as passed.
    if (folder.isEmpty())
        QSKIP("QM_SCREENSHOTS names no folder");
    // Sets a hotkey, a rate and the period correction, so the pictures show filled controls.
    writeIni("General|Hotkey|49233\nGeneral|CheckMinimumPeriod|1\nGeneral|MinimumPeriod|2\nGeneral|DefBilling|50");
    TqmsToolsOptions *dlg = open();
    QVERIFY(QTest::qWaitForWindowExposed(dlg));
    // Creates one entry, so the icons page shows both kinds of status.
    child<QPushButton>(dlg, "btnStartup")->click();
    auto *tabs = child<QTabWidget>(dlg, "main");
    QDir().mkpath(folder);
    for (int i = 0; i < tabs->count(); ++i) {
        if (!tabs->isTabVisible(i))
            continue;
        tabs->setCurrentIndex(i);
        // The file is named after the page's object name, for example options-tsColors.png.
        QVERIFY(dlg->grab().save(QStringLiteral("%1/options-%2.png").arg(folder, tabs->widget(i)->objectName())));
    }
    tabs->setCurrentIndex(3);
    auto *selector = child<ColorSelector>(dlg, "csNormalItemsF");
    QMenu *palette = selector->menu();
    // popup() returns at once, while exec() would wait for a choice and the picture could never be
    // taken.
    palette->popup(selector->mapToGlobal(QPoint(0, selector->height())));
    QVERIFY(QTest::qWaitForWindowExposed(palette));
    QVERIFY(palette->grab().save(folder + "/options-palette.png"));
    palette->close();
}

QTEST_MAIN(tst_toolsOptions)
#include "tst_toolsOptions.moc"
