/*
 * Drives the Options dialog through the main window's own command and checks what the window, its
 * lists and the settings file hold afterwards. Each test starts the window, then passes runOptions
 * a function that edits the dialog and the name of the button that closes it. The results are
 * compared after the dialog has gone.
 */
#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "app/qmbMainWindowSettings.h"
#include "tests/support/MainWindowFixture.h"
#include "common/ProductFolders.h"
#include "app/qmbMain.h"
#include "platform/ini/IniFile.h"
#include "platform/widgets/ColorSelector.h"
#include "platform/widgets/CurrencyEdit.h"
#include "platform/widgets/HotKeyEdit.h"

// The main window's Options command: the dialog sees the window's current widths, and after OK
// the window takes over the rate, the colours, the widths and the options at once.
class tst_mainOptions : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void okIsAppliedAtOnce();
    void cancelChangesNothing();

private:
    // Runs the Options command; edit acts on the shown dialog before button is pressed.
    void runOptions(const std::function<void(QWidget *)> &edit, const char *button);

    MainWindowFixture *m_main = nullptr;
};

void tst_mainOptions::init()
{
    m_main = new MainWindowFixture;
}

void tst_mainOptions::cleanup()
{
    delete m_main;
    m_main = nullptr;
}

void tst_mainOptions::runOptions(const std::function<void(QWidget *)> &edit, const char *button)
{
    bool handled = false;
    // Must be queued before the command is triggered: the modal dialog holds trigger() until it
    // closes, and this timer fires inside the dialog's own event loop. The captured locals stay
    // valid while trigger() waits.
    QTimer::singleShot(0, this, [&] {
        QWidget *dlg = QApplication::activeModalWidget();
        if (!dlg || dlg->objectName() != "qmsToolsOptions")
            return;
        edit(dlg);
        dlg->findChild<QPushButton *>(button)->click();
        handled = true;
    });
    m_main->window->findChild<QAction *>("btnGeneral")->trigger();
    // Stays false if the timer found no dialog or a different one, so a command that opens nothing
    // fails here.
    QVERIFY(handled);
}

void tst_mainOptions::okIsAppliedAtOnce()
{
    TQMMain *w = m_main->start();
    auto *projects = w->findChild<QTableView *>("dgProject");
    projects->setColumnWidth(0, 180);   // a width the list has room for
    QString shownWidth;
    runOptions([&shownWidth](QWidget *dlg) {
        auto *width = dlg->findChild<CurrencyEdit *>("edtProjectNameW");
        shownWidth = width->text();
        width->setText("150.4");
        dlg->findChild<CurrencyEdit *>("edtDefBilling")->setText("12.5");
        dlg->findChild<ColorSelector *>("csNormalItemsF")->setSelectedColor(255);
        dlg->findChild<HotKeyEdit *>("hotkey")->setShortCut(0xC051);
    }, "btnOK");
    QCOMPARE(shownWidth, QStringLiteral("180.00"));
    // A Currency unit is a ten-thousandth: 12.5 is 125000 units.
    QCOMPARE(w->settings().fDefBilling(), Currency::fromUnits(125000));
    QCOMPARE(w->settings().rowColors().NormalItemsF, 255);
    // Columns are whole pixels, so the 150.4 typed in becomes 150.
    QCOMPARE(projects->columnWidth(0), 150);
    // Read anew from the disk, which shows that OK also saved the key.
    const IniFile ini(SettingsIniPath());
    QCOMPARE(ini.readInteger("General", "Hotkey"), 0xC051);
}

void tst_mainOptions::cancelChangesNothing()
{
    TQMMain *w = m_main->start();
    // Taken before the dialog opens, so the check holds whatever rate the window starts with.
    const Currency rate = w->settings().fDefBilling();
    runOptions([](QWidget *dlg) {
        dlg->findChild<CurrencyEdit *>("edtDefBilling")->setText("99");
        dlg->findChild<ColorSelector *>("csNormalItemsF")->setSelectedColor(255);
    }, "btnCancel");
    QCOMPARE(w->settings().fDefBilling(), rate);
    QCOMPARE(w->settings().rowColors().NormalItemsF, 32768);
}

QTEST_MAIN(tst_mainOptions)
#include "tst_mainOptions.moc"
