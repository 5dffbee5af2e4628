/*
 * Drives live widgets with synthetic keys to check how Enter, Tab, Space and the arrow keys act
 * once InstallKeyboardRules has run. The Enter tests use a dialog that clicks OK on an Enter
 * reaching its own handler, so a key that the focused button fails to consume shows up as a wrong
 * entry in the click log or as a counted release. Keys go in at the window and travel on to the
 * focused widget, so a test has to show its window, wait until it is active and set the focus
 * before it presses anything. The date box tests need no such dialog and compare the focus and the
 * current section instead.
 */
#include "platform/widgets/KeyboardRules.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

// A form that, like several of ours, runs OK on any Enter it sees, and counts the Enter releases
// that reach it.
class EagerForm : public QDialog
{
public:
    // The members are created without a parent; adding them to the layout makes them children of
    // the dialog, which then deletes them.
    EagerForm()
    {
        auto *layout = new QHBoxLayout(this);
        for (QWidget *w : {static_cast<QWidget *>(edit), static_cast<QWidget *>(check), static_cast<QWidget *>(ok),
                           static_cast<QWidget *>(cancel), static_cast<QWidget *>(tool)}) {
            layout->addWidget(w);
            // The line edit fails this cast and is not logged. The name is read when the click
            // happens, which is why the names may be set after the loop.
            if (auto *b = qobject_cast<QAbstractButton *>(w))
                connect(b, &QAbstractButton::clicked, this, [this, b] { clicked << b->objectName(); });
        }
        edit->setObjectName("edit");
        check->setObjectName("check");
        ok->setObjectName("ok");
        ok->setDefault(true);
        cancel->setObjectName("cancel");
        // Without auto-default, QPushButton ignores Enter and Qt passes it on to the dialog, which
        // would log "ok" here instead of "cancel".
        cancel->setAutoDefault(false);
        tool->setObjectName("tool");
        tool->setText("tool");
        tool->setFocusPolicy(Qt::StrongFocus);
    }
    // Runs for keys the focused child left unaccepted, since Qt hands those to the parent. Enter
    // does not go on to QDialog, whose own default-button handling would click OK a second time.
    void keyPressEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            ok->click();
        else
            QDialog::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent *e) override
    {
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            ++releases;
        QDialog::keyReleaseEvent(e);
    }

    QLineEdit *edit = new QLineEdit;
    QCheckBox *check = new QCheckBox("check");
    QPushButton *ok = new QPushButton("OK");
    QPushButton *cancel = new QPushButton("Cancel");
    QToolButton *tool = new QToolButton;
    // Holds object names in click order, repeats included, so a double click by one key is
    // visible.
    QStringList clicked;
    int releases = 0;
};

class tst_KeyboardRules : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test, so the rules are in place for the whole run.
    void initTestCase() { InstallKeyboardRules(); }
    void enterGoesToTheFocusedButton_data();
    void enterGoesToTheFocusedButton();
    void heldEnterPressesOnce();
    void releaseAfterTheClickIsNotSeenBelow();
    void menuButtonOpensByKey_data();
    void menuButtonOpensByKey();
    void tabLeavesADateBoxInOnePress();
    void leftAndRightStepThroughTheFields();
};

// Sends the press and the release. The window handle is null until the form has a native window,
// so call this only after show().
static void press(QWidget *form, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    // Through the window, as keys from the system come.
    QTest::keyClick(form->windowHandle(), key, mods);
}

void tst_KeyboardRules::enterGoesToTheFocusedButton_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<QStringList>("clicked");
    // Five focus targets times two keys give ten rows.
    for (int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        const char *k = key == Qt::Key_Return ? "Return" : "keypad Enter";
        QTest::addRow("default button, %s", k) << "ok" << key << QStringList{"ok"};
        QTest::addRow("button that is not auto-default, %s", k) << "cancel" << key << QStringList{"cancel"};
        QTest::addRow("tool button, %s", k) << "tool" << key << QStringList{"tool"};
        // Elsewhere the form's own Enter stands.
        QTest::addRow("editor, %s", k) << "edit" << key << QStringList{"ok"};
        QTest::addRow("check box, %s", k) << "check" << key << QStringList{"ok"};
    }
}

void tst_KeyboardRules::enterGoesToTheFocusedButton()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(QStringList, clicked);
    EagerForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.findChild<QWidget *>(focus)->setFocus();
    // The keypad key carries KeypadModifier, as from a real keyboard; a rule that accepted Enter
    // only without modifiers would fail these rows.
    press(&form, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    QCOMPARE(form.clicked, clicked);
    // Holds for the check box row too: Enter there clicks OK and does not tick the focused box.
    QVERIFY(!form.check->isChecked());
}

void tst_KeyboardRules::heldEnterPressesOnce()
{
    EagerForm form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.cancel->setFocus();
    QWindow *window = form.windowHandle();
    QTest::keyPress(window, Qt::Key_Return);
    for (int i = 0; i < 3; ++i) {
        QTest::keyRelease(window, Qt::Key_Return);   // the system's repeats come as pairs
        // The last argument marks the press as a repeat, for which QTest::keyPress has no
        // parameter. The releases go out unmarked, so a release followed by a repeat must not
        // count as a new press.
        qt_handleKeyEvent(window, QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), true);
    }
    QTest::keyRelease(window, Qt::Key_Return);
    // Four presses and four releases were sent by now: one click may result, and no release may
    // get through to the form.
    QCOMPARE(form.clicked, QStringList{"cancel"});
    QCOMPARE(form.releases, 0);
    // The next press is a press again.
    press(&form, Qt::Key_Return);
    QCOMPARE(form.clicked, (QStringList{"cancel", "cancel"}));
}

void tst_KeyboardRules::releaseAfterTheClickIsNotSeenBelow()
{
    // A button that closes its dialog: the release reaches the window below, which must not take it
    // for an Enter of its own.
    EagerForm below;
    below.show();
    QVERIFY(QTest::qWaitForWindowActive(&below));
    QDialog top(&below);
    auto *close = new QPushButton("Close", &top);
    connect(close, &QPushButton::clicked, &top, &QDialog::accept);
    top.show();
    QVERIFY(QTest::qWaitForWindowActive(&top));
    close->setFocus();
    QTest::keyPress(top.windowHandle(), Qt::Key_Return);
    // The click has to come with the press: the dialog must be gone before any release is sent.
    QVERIFY(!top.isVisible());
    QTest::keyRelease(below.windowHandle(), Qt::Key_Return);
    QCOMPARE(below.releases, 0);
    QVERIFY(below.clicked.isEmpty());
}

void tst_KeyboardRules::menuButtonOpensByKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    QTest::newRow("Space") << int(Qt::Key_Space) << int(Qt::NoModifier);
    QTest::newRow("Alt+Down") << int(Qt::Key_Down) << int(Qt::AltModifier);
}

void tst_KeyboardRules::menuButtonOpensByKey()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    EagerForm form;
    QMenu menu;
    menu.addAction("Copy");
    // setMenu() does not take ownership, so the menu can live on the stack.
    form.tool->setMenu(&menu);
    form.tool->setPopupMode(QToolButton::InstantPopup);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    form.tool->setFocus();
    QWidget *opened = nullptr;
    // Set up before the press because a tool button's menu runs its own event loop while open, and
    // the press may not return until something closes it.
    QTimer::singleShot(50, [&] {
        opened = QApplication::activePopupWidget();
        if (opened)
            opened->close();
    });
    press(&form, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // Retries, in case the press returns before the 50 ms are over.
    QTRY_COMPARE(opened, &menu);
    QVERIFY(!form.clicked.contains("ok"));
}

void tst_KeyboardRules::tabLeavesADateBoxInOnePress()
{
    QWidget form;
    auto *layout = new QHBoxLayout(&form);
    auto *before = new QLineEdit;
    auto *box = new QDateTimeEdit(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    // Seven sections: Qt's own Tab handling steps through them one by one before it leaves the
    // box, so leaving after one press is the point of the test.
    box->setDisplayFormat("MM/dd/yyyy hh:mm:ss AP");
    auto *after = new QLineEdit;
    for (QWidget *w : {static_cast<QWidget *>(before), static_cast<QWidget *>(box), static_cast<QWidget *>(after)})
        layout->addWidget(w);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    before->setFocus();
    press(&form, Qt::Key_Tab);
    QVERIFY(box->hasFocus());
    press(&form, Qt::Key_Tab);
    QVERIFY(after->hasFocus());
    press(&form, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(box->hasFocus());
    press(&form, Qt::Key_Backtab, Qt::ShiftModifier);
    QVERIFY(before->hasFocus());
}

void tst_KeyboardRules::leftAndRightStepThroughTheFields()
{
    QWidget form;
    auto *layout = new QHBoxLayout(&form);
    auto *box = new QDateTimeEdit(QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)));
    box->setDisplayFormat("MM/dd/yyyy hh:mm");
    layout->addWidget(box);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    box->setFocus();
    box->setCurrentSectionIndex(0);
    using S = QDateTimeEdit::Section;
    // Starting from the month at index 0, five presses make four steps; the fifth finds no further
    // field and stays on the minutes.
    const QList<S> right{S::DaySection, S::YearSection, S::HourSection, S::MinuteSection, S::MinuteSection};
    for (S expected : right) {
        press(&form, Qt::Key_Right);
        QCOMPARE(box->currentSection(), expected);
    }
    // The extra press at the end must not change the value either.
    QCOMPARE(box->sectionText(S::MinuteSection), QString("06"));
    // Typed digits replace the field stepped into.
    press(&form, Qt::Key_Left);
    // Left went from the minutes back to the hour, so the digits turn 05 into 11.
    QTest::keyClicks(box, "11");
    QCOMPARE(box->time().hour(), 11);
    // Index 3 is the hour, counting month, day and year as 0 to 2.
    box->setCurrentSectionIndex(3);
    const QList<S> left{S::YearSection, S::DaySection, S::MonthSection, S::MonthSection};
    for (S expected : left) {
        press(&form, Qt::Key_Left);
        QCOMPARE(box->currentSection(), expected);
    }
    // Pressing Left on the first field must not push the focus out of the box.
    QVERIFY(box->hasFocus());
}

QTEST_MAIN(tst_KeyboardRules)
#include "tst_KeyboardRules.moc"
