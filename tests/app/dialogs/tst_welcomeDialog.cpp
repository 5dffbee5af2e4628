/*
 * Drives the welcome dialog from TqmsFileFirst::Execute to its return and checks the result code,
 * the path, the bNew flag and what a later start shows. A test hands run() a script that acts on
 * the live form from inside Execute's event loop, and locals captured by reference carry what it
 * saw back to the test. A QVERIFY or QCOMPARE that fails inside a script leaves only the script,
 * so run() still closes the form and the test goes on. The saved TWelcomeModel links one start to
 * the next, so tests that need a past either write a model first or call run() twice.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QUrl>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "platform/widgets/KeyboardRules.h"
#include "platform/widgets/RecentEntriesEdit.h"
#include "tests/support/Screenshots.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempHome.h"
#include "tests/support/WhenModal.h"
#include "common/ProductFolders.h"
#include "app/dialogs/qmbFileFirst.h"
#include "app/dialogs/qmbFormBinding.h"
#include "app/dialogs/qmbWelcomeModel.h"

// The welcome dialog run through its entry, offscreen, with the user's part scripted.
class tst_welcomeDialog : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { InstallKeyboardRules(); }   // as the program does at start
    void init();
    void cleanup();
    void firstStartDefaultsAndCancelSaves();
    // Qt Test pairs a slot with the one of the same name plus _data: the table is filled first,
    // then the test runs once for each row, with init() and cleanup() around every run.
    void okResults_data();
    void okResults();
    void openNeedsAnExistingFile();
    void notShownWhenSwitchedOff();
    void commandLineFileShownWhateverTheModelHeld();
    void missingRbopenComesUpUnchosen();
    void browseKeepsTheListAcrossStarts();
    void keys_data();
    void keys();
    void releaseWithoutItsPressKeepsTheForm();
    void opensOnTheChosenAction();
    void enterPressesTheFocusedButton_data();
    void enterPressesTheFocusedButton();
    void dropHintAndBrowseKey();
    void screenshot();

private:
    using Script = std::function<void(TqmsFileFirst *)>;
    // Runs Execute; the script acts on the shown dialog. A dialog the script leaves open is
    // cancelled and reported through stillOpen.
    int run(const Script &script, QString &sOpen, bool &bNew, bool *stillOpen = nullptr);
    // Looks through the whole widget tree by object name and type, so renaming a widget in the
    // form breaks the tests here. A miss ends the whole test program through qFatal, so callers
    // use the result without a null check.
    template <class T> static T *child(TqmsFileFirst *form, const char *name)
    {
        T *c = form->findChild<T *>(QString::fromLatin1(name));
        if (!c)
            qFatal("no child %s", name);
        return c;
    }
    // Creates a one-byte file in m_dir and returns its full path, for tests that need a path that
    // exists. Paths taken straight from m_dir->filePath() are the ones meant to be missing.
    QString makeFile(const QString &name);

    // These three are owned by the test object and are valid only from init() to cleanup().
    TempHomeFixture *m_home = nullptr;
    QTemporaryDir *m_dir = nullptr;
    // Keeps the message boxes raised during a test, which are read back through count() and
    // last().
    ScriptedMessageBoxPresenter *m_boxes = nullptr;
};

// Runs before each test and each data row. Tests such as opensOnTheChosenAction expect a first
// start, so a model saved by an earlier test must not be found; this is why the home is new each
// time and is set up before EnsureProductFolders().
void tst_welcomeDialog::init()
{
    m_home = new TempHomeFixture;
    EnsureProductFolders();
    m_dir = new QTemporaryDir;
    m_boxes = new ScriptedMessageBoxPresenter;
}

// Takes things down in the reverse order of init(), so the home goes last.
void tst_welcomeDialog::cleanup()
{
    delete m_boxes;
    delete m_dir;
    delete m_home;
}

QString tst_welcomeDialog::makeFile(const QString &name)
{
    const QString path = m_dir->filePath(name);
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("x");
    return path;
}

// Execute blocks until the dialog closes, so the script is queued beforehand and fires once
// Execute's event loop runs. A form still visible after the script is rejected here; without that
// a script that leaves it open would hang the test. The caller then gets the result of a cancel,
// and only stillOpen tells it from a cancel by the script.
int tst_welcomeDialog::run(const Script &script, QString &sOpen, bool &bNew, bool *stillOpen)
{
    bool shown = false;
    bool open = false;
    QTimer::singleShot(0, this, [&] {
        TqmsFileFirst *form = qmsFileFirst;
        // Also taken when the shot is delivered after Execute has returned without showing
        // anything; shown then stays false and the script is not run.
        if (!form || !form->isVisible())
            return;
        shown = true;
        script(form);
        // Lets events posted by the script take effect before the form is judged to be still open.
        QApplication::processEvents();
        // The global is read again instead of using form, because the script may have closed the
        // dialog.
        if (qmsFileFirst && qmsFileFirst->isVisible()) {
            open = true;
            qmsFileFirst->reject();
        }
    });
    const int result = TqmsFileFirst::Execute(sOpen, bNew);
    if (stillOpen)
        *stillOpen = open;
    // The shot captures this function's locals by reference. If Execute returned without running
    // an event loop, the shot is still pending and has to be delivered now, before those locals go
    // out of scope.
    if (!shown)
        QCoreApplication::processEvents();   // the unused shot
    return result;
}

void tst_welcomeDialog::firstStartDefaultsAndCancelSaves()
{
    QString sOpen;
    // Starts as true, and box below as "?", so the later checks pass only if Execute cleared the
    // flag and the script really read the empty text.
    bool bNew = true;
    bool rbOpenChosen = false, cbCheck = false, cbShow = false;
    QString box = "?";
    const int result = run(
        [&](TqmsFileFirst *form) {
            rbOpenChosen = child<QRadioButton>(form, "rbOpen")->isChecked();
            cbCheck = child<QCheckBox>(form, "cbCheck")->isChecked();
            cbShow = child<QCheckBox>(form, "cbShowOnStartup")->isChecked();
            box = child<RecentEntriesEdit>(form, "edtDBPath")->text();
            QCOMPARE(form->windowTitle(), QString("Welcome"));
            // Choices made before Cancel are kept for the next start.
            child<QRadioButton>(form, "rbView")->click();
            child<QCheckBox>(form, "cbCheck")->click();
            child<QPushButton>(form, "btnCancel")->click();
        },
        sOpen, bNew);
    QVERIFY(rbOpenChosen);
    QVERIFY(cbCheck);
    QVERIFY(cbShow);
    QCOMPARE(box, QString());
    QCOMPARE(result, 0);
    QVERIFY(!bNew);

    // A separate model reads the file back, so this checks what was stored and not what the form
    // held. The click on cbCheck turned it from on to off, hence forcenewdemodatabase is false,
    // while the untouched cbshowonstartup stays true.
    TWelcomeModel saved;
    QVERIFY(saved.loadfromfile());
    QVERIFY(saved.rbview());
    QVERIFY(!saved.rbopen());
    QVERIFY(!saved.forcenewdemodatabase());
    QVERIFY(saved.cbshowonstartup());
}

void tst_welcomeDialog::okResults_data()
{
    // The result codes are 1 for new, 2 for open and 3 for the demo; 0 means cancelled. Forcing a
    // new demo does not change the code: the last two rows both give 3 and differ only in what
    // bNew returns.
    QTest::addColumn<QString>("radio");
    QTest::addColumn<bool>("force");
    QTest::addColumn<int>("result");
    QTest::newRow("new") << "rbNew" << false << 1;
    QTest::newRow("open") << "rbOpen" << false << 2;
    QTest::newRow("demo") << "rbView" << false << 3;
    QTest::newRow("demo forced") << "rbView" << true << 3;
}

void tst_welcomeDialog::okResults()
{
    QFETCH(QString, radio);
    QFETCH(bool, force);
    QFETCH(int, result);
    const QString file = makeFile("chosen.qmz");
    QString sOpen;
    bool bNew = false;
    const int got = run(
        [&](TqmsFileFirst *form) {
            // The path goes in before the radio click, so that the row's choice is the last one
            // made even if a change of the path selects "open".
            child<RecentEntriesEdit>(form, "edtDBPath")->setText(file);
            child<QRadioButton>(form, qPrintable(radio))->click();
            SetCheckedForced(child<QCheckBox>(form, "cbCheck"), force);
            child<QPushButton>(form, "btnOK")->click();
        },
        sOpen, bNew);
    QCOMPARE(got, result);
    // The path comes back for every choice, not just for "open".
    QCOMPARE(sOpen, file);
    QCOMPARE(bNew, force);
}

void tst_welcomeDialog::openNeedsAnExistingFile()
{
    QString sOpen;
    bool bNew = false;
    bool stillOpen = false;
    const int result = run(
        [&](TqmsFileFirst *form) {
            auto *box = child<RecentEntriesEdit>(form, "edtDBPath");
            // Typing a path chooses "open" by itself.
            child<QRadioButton>(form, "rbNew")->click();
            // Real key strokes in the inner line edit, since the switch to "open" is expected from
            // typing. rbNew was clicked first because "open" is already chosen at a first start
            // and the check would prove nothing.
            QTest::keyClicks(box->comboBox()->lineEdit(), m_dir->filePath("missing.qmz"));
            QVERIFY(child<QRadioButton>(form, "rbOpen")->isChecked());
            child<QPushButton>(form, "btnOK")->click();
        },
        sOpen, bNew, &stillOpen);
    // OK was refused with a message and the form stayed up, so the 0 below comes from run()
    // cancelling it.
    QVERIFY(stillOpen);
    QCOMPARE(result, 0);
    QCOMPARE(m_boxes->count(), 1);
    QCOMPARE(m_boxes->last().text, QString("Please enter Valid Filename"));
    QCOMPARE(m_boxes->last().title, QString());
}

void tst_welcomeDialog::notShownWhenSwitchedOff()
{
    TWelcomeModel model;
    model.setCbshowonstartup(false);
    // The remembered choice is the demo, which would give 3. The expected 2 shows that a start
    // without the dialog means "open" whatever was remembered, with sOpen left as given and bNew
    // cleared.
    model.setRbview(true);
    QVERIFY(model.savetofile());
    QString sOpen = "given";
    bool bNew = true;
    bool shown = false;
    QCOMPARE(run([&](TqmsFileFirst *) { shown = true; }, sOpen, bNew), 2);
    QVERIFY(!shown);
    QCOMPARE(sOpen, QString("given"));
    QVERIFY(!bNew);
}

void tst_welcomeDialog::commandLineFileShownWhateverTheModelHeld()
{
    // The remembered choice was the demo, forced anew: a named file still means "open this one".
    TWelcomeModel model;
    // Every remembered value differs from what the named file should lead to, so none of the
    // checks can pass by the model's values showing through.
    model.setDbpath("/elsewhere/old.qmz");
    model.setRbview(true);
    model.setRbopen(false);
    model.setForcenewdemodatabase(true);
    QVERIFY(model.savetofile());
    const QString file = makeFile("double-clicked.qmz");
    QString sOpen = file;
    bool bNew = false;
    QString shownText;
    bool rbOpenChosen = false;
    const int result = run(
        [&](TqmsFileFirst *form) {
            shownText = child<RecentEntriesEdit>(form, "edtDBPath")->text();
            rbOpenChosen = child<QRadioButton>(form, "rbOpen")->isChecked();
            child<QPushButton>(form, "btnOK")->click();
        },
        sOpen, bNew);
    QCOMPARE(shownText, file);
    QVERIFY(rbOpenChosen);
    QCOMPARE(sOpen, file);
    QCOMPARE(result, 2);

    // A named file that does not exist is not shown.
    sOpen = m_dir->filePath("gone.qmz");
    // This script leaves the form open and run() cancels it. The text expected is the file
    // accepted in the run just before, not gone.qmz.
    run([&](TqmsFileFirst *form) { shownText = child<RecentEntriesEdit>(form, "edtDBPath")->text(); }, sOpen, bNew);
    QCOMPARE(shownText, file);
}

void tst_welcomeDialog::missingRbopenComesUpUnchosen()
{
    // Writes the record directly instead of through TWelcomeModel, so that rbopen can be left
    // unset while the other fields are filled in.
    SaveWelcomJSON(TWelcomeModel::FileName(), [] {
        TWelcomJSON r;
        r.cbshowonstartup = true;
        r.dbpath = "/some/path.qmz";
        return r;
    }());
    QString sOpen;
    bool bNew = false;
    // Starts as true so that the check fails if the script never ran.
    bool anyChosen = true;
    const int result = run(
        [&](TqmsFileFirst *form) {
            anyChosen = child<QRadioButton>(form, "rbNew")->isChecked() || child<QRadioButton>(form, "rbOpen")->isChecked()
                        || child<QRadioButton>(form, "rbView")->isChecked();
            QCOMPARE(child<RecentEntriesEdit>(form, "edtDBPath")->text(), QString("/some/path.qmz"));
            child<QPushButton>(form, "btnOK")->click();
        },
        sOpen, bNew);
    QVERIFY(!anyChosen);
    QCOMPARE(result, 0);   // OK without a choice opens nothing
}

void tst_welcomeDialog::browseKeepsTheListAcrossStarts()
{
    const QString a = makeFile("a.qmz"), b = makeFile("b.qmz");
    QString sOpen;
    bool bNew = false;
    run(
        [&](TqmsFileFirst *form) {
            auto *box = child<RecentEntriesEdit>(form, "edtDBPath");
            child<QRadioButton>(form, "rbNew")->click();
            box->setText(a);
            // Called directly, without a file dialog. The text being replaced goes to the top of
            // the list, and the chosen file is added at the end only if it is not listed yet. Here
            // that takes the list from empty to a, b and then to b, a.
            form->acceptChosenFile(b);   // a was new: it goes on top, the chosen b at the end
            QCOMPARE(box->items(), QStringList({a, b}));
            QCOMPARE(box->text(), b);
            QVERIFY(child<QRadioButton>(form, "rbOpen")->isChecked());
            form->acceptChosenFile(a);   // b is listed: it moves to the top, nothing is added
            QCOMPARE(box->items(), QStringList({b, a}));
            child<QPushButton>(form, "btnCancel")->click();
        },
        sOpen, bNew);

    QStringList items;
    QString text;
    run(
        [&](TqmsFileFirst *form) {
            items = child<RecentEntriesEdit>(form, "edtDBPath")->items();
            text = child<RecentEntriesEdit>(form, "edtDBPath")->text();
            child<QPushButton>(form, "btnCancel")->click();
        },
        sOpen, bNew);
    // Both survive a Cancel. The text is a although b heads the list, so the text has to be kept
    // separately and cannot be taken from the first entry.
    QCOMPARE(items, QStringList({b, a}));
    QCOMPARE(text, a);
}

void tst_welcomeDialog::keys_data()
{
    // Keys and modifiers travel as plain int and are cast back to the Qt types in keys(). The
    // release has its own modifiers because Ctrl may be let go before W.
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("releaseModifiers");
    QTest::addColumn<int>("result");
    QTest::newRow("Enter is OK") << int(Qt::Key_Return) << int(Qt::NoModifier) << int(Qt::NoModifier) << 3;
    QTest::newRow("keypad Enter is OK")
        << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << int(Qt::KeypadModifier) << 3;
    QTest::newRow("Esc cancels") << int(Qt::Key_Escape) << int(Qt::NoModifier) << int(Qt::NoModifier) << 0;
    QTest::newRow("Ctrl+W cancels") << int(Qt::Key_W) << int(Qt::ControlModifier) << int(Qt::ControlModifier) << 0;
    QTest::newRow("Ctrl+W, Ctrl let go first") << int(Qt::Key_W) << int(Qt::ControlModifier) << int(Qt::NoModifier) << 0;
}

void tst_welcomeDialog::keys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, releaseModifiers);
    QFETCH(int, result);
    QString sOpen;
    bool bNew = false;
    bool stillOpen = false;
    const int got = run(
        [&](TqmsFileFirst *form) {
            // The demo gives OK a code of its own, 3 against 0 for a cancel, and it is accepted
            // with the path left empty, so no message box is expected.
            child<QRadioButton>(form, "rbView")->click();
            QWidget *focus = child<RecentEntriesEdit>(form, "edtDBPath")->comboBox()->lineEdit();
            // Press and release are sent separately, straight to the line edit whichever widget
            // has the focus, so a row can give each its own modifiers.
            QTest::keyPress(focus, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QTest::keyRelease(focus, Qt::Key(key), Qt::KeyboardModifiers(releaseModifiers));
        },
        sOpen, bNew, &stillOpen);
    QVERIFY(!stillOpen);
    QCOMPARE(got, result);
    QCOMPARE(m_boxes->count(), 0);
}

void tst_welcomeDialog::releaseWithoutItsPressKeepsTheForm()
{
    // The press closed a window in front of the form (a preview, a popup); only the release came.
    // And a Ctrl+W whose release went to another window does not close the form on a later W.
    QString sOpen;
    bool bNew = false;
    bool stillOpen = false;
    run(
        [&](TqmsFileFirst *form) {
            QWidget *focus = child<RecentEntriesEdit>(form, "edtDBPath")->comboBox()->lineEdit();
            QTest::keyRelease(focus, Qt::Key_Escape);
            QTest::keyPress(focus, Qt::Key_W, Qt::ControlModifier);
            // The release in this click is the same event as in the "Ctrl let go first" row, which
            // does close the form. What differs is the plain W press before it, which has to
            // cancel the Ctrl+W still waiting for its release.
            QTest::keyClick(focus, Qt::Key_W);
        },
        sOpen, bNew, &stillOpen);
    QVERIFY(stillOpen);
}

void tst_welcomeDialog::opensOnTheChosenAction()
{
    // The focus starts on the chosen radio button (Open at a first start), its mark drawn.
    QString sOpen;
    bool bNew = false;
    QString focus;
    bool marked = false;
    run(
        [&](TqmsFileFirst *form) {
            // There is no focus widget until the window is active. If it never becomes active,
            // focus stays empty and marked false, and the checks after run() fail.
            if (!QTest::qWaitForWindowActive(form))
                return;
            focus = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
            // Qt sets this attribute on a window when the focus moves by keyboard, and styles use
            // it to decide whether to draw the focus mark.
            marked = form->testAttribute(Qt::WA_KeyboardFocusChange);
        },
        sOpen, bNew);
    QCOMPARE(focus, QString("rbOpen"));
    QVERIFY(marked);
}

void tst_welcomeDialog::enterPressesTheFocusedButton_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("result");
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        const char *k = key == Qt::Key_Return ? "Return" : "keypad Enter";
        QTest::addRow("Cancel, %s", k) << "btnCancel" << key << 0;
        QTest::addRow("OK, %s", k) << "btnOK" << key << 3;
        // The browse button takes the focus too, and Enter browses.
        QTest::addRow("browse, %s", k) << "..." << key << 0;
    }
}

void tst_welcomeDialog::enterPressesTheFocusedButton()
{
    QFETCH(QString, button);
    QFETCH(int, key);
    QFETCH(int, result);
    QString sOpen;
    bool bNew = false;
    bool stillOpen = false;
    bool browsed = false;
    const int got = run(
        [&](TqmsFileFirst *form) {
            if (!QTest::qWaitForWindowActive(form))
                return;
            child<QRadioButton>(form, "rbView")->click();
            QWidget *target = button == "..." ? static_cast<QWidget *>(child<RecentEntriesEdit>(form, "edtDBPath")->button())
                                              : child<QWidget>(form, qPrintable(button));
            // Reached by Tab from the chosen action.
            for (int i = 0; i < 12 && QApplication::focusWidget() != target; ++i)
                QTest::keyClick(form->windowHandle(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), target);
            if (button == "...") {
                // Set up before the key press, because the press opens a modal dialog and does not
                // return until that dialog is closed.
                whenModal<QFileDialog>([&](QFileDialog *dialog) {
                    browsed = true;
                    dialog->reject();
                });
            }
            // Sent to the window and not to the button, so Qt passes the key to whichever widget
            // has the focus, as it does for a real key.
            QTest::keyClick(form->windowHandle(), Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
            if (button == "...")
                form->reject();
        },
        sOpen, bNew, &stillOpen);
    QVERIFY(!stillOpen);
    QCOMPARE(got, result);
    QCOMPARE(browsed, button == "...");
}

void tst_welcomeDialog::dropHintAndBrowseKey()
{
    const QString file = makeFile("dropped.qmz");
    QString sOpen;
    bool bNew = false;
    QString text, hint;
    bool rbOpenChosen = false, browsed = false;
    run(
        [&](TqmsFileFirst *form) {
            auto *box = child<RecentEntriesEdit>(form, "edtDBPath");
            child<QRadioButton>(form, "rbNew")->click();
            QMimeData mime;
            // Two files are dropped, and the text is expected to be the first one.
            mime.setUrls({QUrl::fromLocalFile(file), QUrl::fromLocalFile(m_dir->filePath("second.qmz"))});
            QDragEnterEvent enterDrag(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(form, &enterDrag);
            QVERIFY(enterDrag.isAccepted());
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(form, &drop);
            text = box->text();
            rbOpenChosen = child<QRadioButton>(form, "rbOpen")->isChecked();
            // The hint is read only after the pointer is made to enter the box, and it includes
            // the path dropped just before.
            QEvent enter(QEvent::Enter);
            QApplication::sendEvent(box, &enter);
            hint = box->toolTip();
            // Ctrl+O opens the browse dialog; closing it changes nothing.
            QTimer poll;
            // The key click below blocks while the file dialog is open, so the dialog has to be
            // closed from a timer that fires inside its event loop. The object name shows that it
            // is the browse dialog and not some other one.
            connect(&poll, &QTimer::timeout, this, [&] {
                if (auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget())) {
                    browsed = dialog->objectName() == "dlgOpenFile";
                    dialog->reject();
                }
            });
            poll.start(20);
            QTest::keyClick(box->comboBox()->lineEdit(), Qt::Key_O, Qt::ControlModifier);
            poll.stop();
            child<QPushButton>(form, "btnCancel")->click();
        },
        sOpen, bNew);
    QCOMPARE(text, file);
    QVERIFY(rbOpenChosen);   // a dropped file is the one to open
    QCOMPARE(hint, "Ctrl+O to Open\r" + file);
    QVERIFY(browsed);
}

void tst_welcomeDialog::screenshot()
{
    const QString a = makeFile("Projects 2026.qmz");
    TWelcomeModel model;
    model.setDbpath(a);
    // Fills the drop-down list as well as the path. The second entry is only a name, since no such
    // file is created.
    model.setDbpathmru(ListToText({a, m_dir->filePath("Archive.qmz")}));
    QVERIFY(model.savetofile());
    QString sOpen;
    bool bNew = false;
    run(
        [&](TqmsFileFirst *form) {
            const QString shot = ScreenshotPath("welcome.png");
            // An empty path means no picture is wanted; the form is still opened and cancelled.
            if (!shot.isEmpty())
                QVERIFY(form->grab().save(shot));
            child<QPushButton>(form, "btnCancel")->click();
        },
        sOpen, bNew);
}

// Supplies main() with a QApplication. The Q_OBJECT class is declared in a .cpp, so its moc file
// has to be included below, after the class.
QTEST_MAIN(tst_welcomeDialog)
#include "tst_welcomeDialog.moc"
