// What's-This: which control answers, F1 over the pointer, help mode and the right-click menu.
#include "common/klaCoreMsd.h"
#include "common/zyembedhelp.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A dialog with its own F1 key (its help topic).
class Dialog : public QWidget
{
public:
    // Counts how often the form's own shortcut ran. The tests read it to learn whether F1 was used
    // up by the help popup or passed on.
    int ownF1 = 0;
    Dialog()
    {
        auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
        // The shortcut is a child of this form and dies with it, so the captured pointer can't
        // outlive its object.
        QObject::connect(f1, &QShortcut::activated, [this] { ++ownF1; });
    }
};

// One form holding a control for each way the help search can end: own text, text of the parent,
// standard button text, or nothing. The widgets are placed in the form's layouts and belong to the
// form, so the raw pointers hold as long as the fixture does.
struct Fixture
{
    Dialog form;
    QLineEdit *name, *rate, *plain, *bareHint, *emptyLong;
    QGroupBox *group;
    QLabel *blank;
    QPushButton *ok, *cancel, *apply, *help, *other;
    TkvButton *flat;
    TqvFormHelp *component;

    Fixture()
    {
        form.setObjectName(QStringLiteral("form"));
        auto *layout = new QVBoxLayout(&form);
        name = new QLineEdit;
        // The part before the bar is the short hint and the part after it the long one, which the
        // popup shows.
        SetControlHint(name, QStringLiteral("Name|The name of the project."));
        rate = new QLineEdit;
        SetControlHint(rate, QStringLiteral("Rate|The hourly rate."));
        group = new QGroupBox(QStringLiteral("Billing"));
        // Has a long part but no short one. The group answers for the fields inside it that have
        // no long text of their own.
        SetControlHint(group, QStringLiteral("|How this customer is billed."));
        auto *inner = new QVBoxLayout(group);
        plain = new QLineEdit;
        bareHint = new QLineEdit;
        SetControlHint(bareHint, QStringLiteral("A hint without a bar"));
        emptyLong = new QLineEdit;
        // The reverse case: a short part and nothing after the bar. Such a control must count as
        // having no help.
        emptyLong->setProperty("Hint", QStringLiteral("Short only|"));
        inner->addWidget(plain);
        inner->addWidget(bareHint);
        inner->addWidget(emptyLong);
        blank = new QLabel(QStringLiteral("Nothing to say here"));
        auto *box = new QDialogButtonBox;
        // OK, Cancel, Apply and Help get no hint; the tests expect a standard text for them.
        // Browse is a push button without such a text.
        ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
        cancel = box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
        apply = new QPushButton(QStringLiteral("&Apply"));
        help = new QPushButton(QStringLiteral("&Help"));
        other = new QPushButton(QStringLiteral("&Browse..."));
        // Not expected to get a standard text, even though it has a caption and a ModalResult like
        // a dialog button.
        flat = new TkvButton;
        flat->setCaption(QStringLiteral("Close"));
        flat->setProperty("ModalResult", 2);
        // The casts give the list a single element type, which the range loop needs in order to
        // deduce it.
        for (QWidget *w : {static_cast<QWidget *>(name), static_cast<QWidget *>(rate), static_cast<QWidget *>(group),
                           static_cast<QWidget *>(blank), static_cast<QWidget *>(box), static_cast<QWidget *>(apply),
                           static_cast<QWidget *>(help), static_cast<QWidget *>(other), static_cast<QWidget *>(flat)})
            layout->addWidget(w);
        // The rows of helpControl_data() refer to the controls by these names, and the test looks
        // them up with findChild().
        name->setObjectName(QStringLiteral("name"));
        rate->setObjectName(QStringLiteral("rate"));
        group->setObjectName(QStringLiteral("group"));
        plain->setObjectName(QStringLiteral("plain"));
        bareHint->setObjectName(QStringLiteral("bareHint"));
        emptyLong->setObjectName(QStringLiteral("emptyLong"));
        blank->setObjectName(QStringLiteral("blank"));
        ok->setObjectName(QStringLiteral("ok"));
        cancel->setObjectName(QStringLiteral("cancel"));
        apply->setObjectName(QStringLiteral("apply"));
        help->setObjectName(QStringLiteral("help"));
        other->setObjectName(QStringLiteral("other"));
        flat->setObjectName(QStringLiteral("flat"));
        component = new TqvFormHelp(&form);
        // A fixed place and size. The form covers x from 50 to 409, which leaves room for a second
        // form beside it.
        form.move(50, 50);
        form.resize(360, 420);
    }

    // Focus and shortcuts depend on the active window, so a test that sends keys has to check this
    // result before it goes on. It is false when the window did not become active in time.
    bool show()
    {
        form.show();
        form.activateWindow();
        return QTest::qWaitForWindowActive(&form);
    }
};

// In screen coordinates, as QCursor::setPos() expects them.
QPoint centre(QWidget *w)
{
    return w->mapToGlobal(w->rect().center());
}

void closePopup()
{
    if (THelpWindow *popup = THelpWindow::Current())
        popup->close();
    // Waits with the event loop running, since the popup need not be gone as soon as close()
    // returns.
    QTRY_VERIFY(!THelpWindow::Current());
}

} // namespace

class TestWhatsThis : public QObject
{
    Q_OBJECT
private slots:
    // Current() is shared by all tests, so a popup left open by one of them would be taken for the
    // next one's. Qt Test runs this after every test, also after a failed one.
    void cleanup() { closePopup(); }
    void helpControl_data();
    void helpControl();
    void f1ShowsThePopupUnderThePointer();
    void f1WithoutHelpReachesTheDialog();
    void helpModeShowsOnePopup();
    void helpModeClickOnNothingEndsIt();
    void rightClickOffersWhatsThis();
    void rightClickSkipsControlsWithTheirOwnMenu();
    void onWhatsThisMayShowHelpAtOnce();
    void popupUsesTheComponentOfTheControlsForm();
};

void TestWhatsThis::helpControl_data()
{
    // The name of the control that is asked, the name of the one that must answer, and its long
    // text. An empty second column means that no control answers, and the text is then not
    // compared.
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("answers");
    QTest::addColumn<QString>("text");
    QTest::newRow("own help text") << "name" << "name" << "The name of the project.";
    // The field has no hint, so the search climbs to its parent, the group box.
    QTest::newRow("no hint: the group box answers") << "plain" << "group" << "How this customer is billed.";
    QTest::newRow("hint without a bar is all help") << "bareHint" << "bareHint" << "A hint without a bar";
    // "Short only|" has nothing after the bar, so the search goes on to the group box as if there
    // were no hint.
    QTest::newRow("empty long part passes on") << "emptyLong" << "group" << "How this customer is billed.";
    QTest::newRow("OK button") << "ok" << "ok" << "Closes the dialog box and saves any changes you have made.";
    QTest::newRow("Cancel button") << "cancel" << "cancel" << "Closes the dialog box without saving any changes you have made.";
    QTest::newRow("Apply button") << "apply" << "apply" << "Saves all the changes you have made without closing the dialog box.";
    QTest::newRow("Help button") << "help" << "help" << "Click to display an overview of the dialog box.";
    QTest::newRow("other push button: nothing") << "other" << "" << "";
    QTest::newRow("a button of another class: nothing") << "flat" << "" << "";
    QTest::newRow("nothing anywhere") << "blank" << "" << "";
}

void TestWhatsThis::helpControl()
{
    QFETCH(QString, asked);
    QFETCH(QString, answers);
    QFETCH(QString, text);
    Fixture f;
    // The search works on the widget tree alone; the form is not shown here.
    QWidget *control = FindHelpControl(f.form.findChild<QWidget *>(asked));
    QCOMPARE(control ? control->objectName() : QString(), answers);
    if (control)
        QCOMPARE(GetLongHint(ControlHint(control)), text);
}

void TestWhatsThis::f1ShowsThePopupUnderThePointer()
{
    Fixture f;
    QVERIFY(f.show());
    // Focus and pointer are put on different controls on purpose: the answer must come from the
    // one under the pointer, not from the one that receives the key.
    f.name->setFocus();
    QCursor::setPos(centre(f.rate));
    // Just the press is sent, so no key release follows once the popup is open.
    QTest::keyPress(f.name, Qt::Key_F1);
    THelpWindow *popup = THelpWindow::Current();
    QVERIFY(popup);
    QCOMPARE(popup->HelpMessage(), QStringLiteral("The hourly rate."));
    QCOMPARE(popup->HelpControl(), f.rate);
    // The popup took the key, so the dialog's own F1 did not run.
    QCOMPARE(f.form.ownF1, 0);
    QTest::keyClick(popup, Qt::Key_Escape);
    QTRY_VERIFY(!THelpWindow::Current());

    // A standard button without hint answers with its standard text.
    QCursor::setPos(centre(f.ok));
    QTest::keyPress(f.name, Qt::Key_F1);
    QVERIFY(THelpWindow::Current());
    QCOMPARE(THelpWindow::Current()->HelpMessage(), QStringLiteral("Closes the dialog box and saves any changes you have made."));
}

void TestWhatsThis::f1WithoutHelpReachesTheDialog()
{
    Fixture f;
    QVERIFY(f.show());
    f.name->setFocus();
    // Neither the label nor the form around it has a hint, so the key has to travel on to the
    // form's shortcut.
    QCursor::setPos(centre(f.blank));
    QTest::keyClick(f.name, Qt::Key_F1);
    QVERIFY(!THelpWindow::Current());
    QCOMPARE(f.form.ownF1, 1);

    // With F1 switched off the dialog always gets it.
    f.component->UseF1 = false;
    // This control does have help, so the missing popup can be due to nothing but the switch. The
    // counter goes on from 1 to 2.
    QCursor::setPos(centre(f.rate));
    QTest::keyClick(f.name, Qt::Key_F1);
    QVERIFY(!THelpWindow::Current());
    QCOMPARE(f.form.ownF1, 2);
}

void TestWhatsThis::helpModeShowsOnePopup()
{
    Fixture f;
    QVERIFY(f.show());
    f.name->setFocus();
    f.component->InvokeHelpPointer();
    QVERIFY(f.component->AwaitingForHelp());
    // The override cursor applies to the whole application and is null when none is set, so the
    // line before makes sure that help mode is on.
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WhatsThisCursor);
    // A simulated click does not move the pointer, so it is placed by hand to make the pointer and
    // the click agree.
    QCursor::setPos(centre(f.rate));
    QTest::mouseClick(f.rate, Qt::LeftButton);
    QVERIFY(!f.component->AwaitingForHelp());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(THelpWindow::Current());
    QCOMPARE(THelpWindow::Current()->HelpMessage(), QStringLiteral("The hourly rate."));
    QVERIFY(!f.rate->hasFocus());   // the click was the question, not a click on the control
    // The first popup has to be gone, or the check after the next click would find it and fail.
    closePopup();

    // The mode has ended: the next click is an ordinary click.
    QTest::mouseClick(f.rate, Qt::LeftButton);
    QVERIFY(!THelpWindow::Current());
}

void TestWhatsThis::helpModeClickOnNothingEndsIt()
{
    Fixture f;
    QVERIFY(f.show());
    f.component->InvokeHelpPointer();
    QCursor::setPos(centre(f.blank));
    QTest::mouseClick(f.blank, Qt::LeftButton);
    // A question without an answer ends the mode as well. The cursor must be restored too, or the
    // whole application would keep the question mark.
    QVERIFY(!THelpWindow::Current());
    QVERIFY(!f.component->AwaitingForHelp());
    QVERIFY(!QApplication::overrideCursor());
}

void TestWhatsThis::rightClickOffersWhatsThis()
{
    Fixture f;
    QVERIFY(f.show());
    QString caption;
    // The menu runs its own event loop inside sendEvent(), so the answer has to be queued
    // beforehand. The timer fires in that inner loop, picks the first entry and confirms it with
    // Enter.
    QTimer::singleShot(0, [&caption] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        caption = menu->actions().value(0)->text();
        menu->setActiveAction(menu->actions().value(0));
        QTest::keyClick(menu, Qt::Key_Return);
    });
    // A group box shows no menu of its own, so the question reaches the form.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), f.group->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(f.group, &event);
    QCOMPARE(caption, QStringLiteral("&What's This?"));
    // Waits, because the popup may open a little after the menu has closed.
    QTRY_VERIFY(THelpWindow::Current());
    QCOMPARE(THelpWindow::Current()->HelpControl(), f.group);
}

void TestWhatsThis::rightClickSkipsControlsWithTheirOwnMenu()
{
    Fixture f;
    QVERIFY(f.show());
    bool menuShown = false;
    QTimer watch;
    // A menu would hold up sendEvent() in its own event loop. This timer still fires there, notes
    // the menu and closes it, so that the test fails instead of hanging.
    QObject::connect(&watch, &QTimer::timeout, [&menuShown] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            menuShown = true;
            menu->close();
        }
    });
    watch.start(5);
    // A Tag of 995 keeps the menu away from the control. It is set back to 0 afterwards, so that
    // the second event tests the menu policy by itself.
    f.group->setProperty("Tag", 995);
    QContextMenuEvent tagged(QContextMenuEvent::Mouse, QPoint(5, 5), f.group->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(f.group, &tagged);
    f.group->setProperty("Tag", 0);
    // With this policy Qt reports the request by a signal, and the control's owner is expected to
    // show the menu.
    f.group->setContextMenuPolicy(Qt::CustomContextMenu);
    QContextMenuEvent custom(QContextMenuEvent::Mouse, QPoint(5, 5), f.group->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(f.group, &custom);
    // Leaves time for about six ticks of the 5 ms timer, in case a menu opens late.
    QTest::qWait(30);
    QVERIFY(!menuShown);
    QVERIFY(!THelpWindow::Current());
}

void TestWhatsThis::onWhatsThisMayShowHelpAtOnce()
{
    Fixture f;
    QVERIFY(f.show());
    QWidget *asked = nullptr;
    // The callback sees the control asked about and decides through the two references: no menu,
    // help at once. The popup is expected as soon as sendEvent() returns.
    f.component->OnWhatsThis = [&asked](TqvFormHelp *, QWidget *control, const QPoint &, bool &showPopup, bool &showHelp) {
        asked = control;
        showPopup = false;
        showHelp = true;
    };
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), f.group->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(f.group, &event);
    QCOMPARE(asked, f.group);
    QVERIFY(THelpWindow::Current());
}

void TestWhatsThis::popupUsesTheComponentOfTheControlsForm()
{
    Fixture first;
    Fixture second;
    // The first form ends before x = 410, so at 450 the two don't overlap and the pointer is
    // clearly over the second.
    second.form.move(450, 50);
    second.component->PopupWidth = 120;
    // Without adjustment the popup must be exactly the 120 set above, which the last check relies
    // on.
    second.component->AdjustPopupWidth = false;
    QVERIFY(first.show());
    QVERIFY(second.show());
    // Showing the second form made it the active one, so the first has to be activated again
    // before it can receive the key.
    first.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&first.form));
    first.name->setFocus();
    // F1 goes to the first form; the control under the pointer belongs to the second.
    QCursor::setPos(centre(second.rate));
    QTest::keyPress(first.name, Qt::Key_F1);
    QVERIFY(THelpWindow::Current());
    QCOMPARE(THelpWindow::Current()->width(), 120);
}

QTEST_MAIN(TestWhatsThis)
#include "tst_whatsthis.moc"
