/*
 * Checks a task dialog component at three levels: its stored settings, the configuration built
 * from them, and complete modal runs. Tests of the description set properties and read the result
 * of BuildTaskDialogConfig, which needs no visible dialog. Tests of a run mostly hand a step to
 * onTaskDialog and then call Execute, which returns only once the step or an event handler has
 * closed the dialog. The outcome is then read from the component, through the return value and
 * through Clicked, Selected, URL or Flags. The step has to be handed over before Execute, because
 * no later line of the test runs while the dialog is open.
 */
#include "common/taskdialog/KW.Dialogs.Ctrls.h"
#include "common/taskdialog/KW.Dialogs.h"
#include "platform/crash/ExceptionReporter.h"

#include "tests/common/taskdialog/TaskDlgTestDriver.h"

#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace KWTaskDlg;

namespace {

// Runs `dialog` and clicks the push button or command link with `objectName` once it is shown.
int runAndClick(TKWCustomTaskDialog &dialog, const QString &objectName)
{
    // The name must belong to a button of the form, since findChild returns null for an unknown
    // name and click would then be called on null. Custom buttons are named after their id, such
    // as CustomButton100; common ones have fixed names such as btnCancel.
    onTaskDialog([objectName](TKWCustomDialogTemplate *form) {
        form->findChild<QAbstractButton *>(objectName)->click();
    });
    return dialog.Execute(nullptr);
}

// Throws from the notification override itself and not from an event handler. The two paths end
// differently: this exception leaves Execute, while one thrown by OnDialogCreated is caught and
// reported.
class FailingTaskDialog : public TKWTaskDialog
{
protected:
    qintptr HandleNotification(TKWCustomDialogTemplate *, unsigned notification, qintptr, const QString &) override
    {
        if (notification == TDN_CREATED)
            throw EKWCustomTaskDialog(QStringLiteral("No room for the dialog"));
        return 0;
    }
};

} // namespace

// Qt Test runs the private slots in the order of declaration. A slot ending in _data supplies the
// rows for the slot with the same name before it, and that slot then runs once per row, with a new
// dialog each time.
class TaskDlgComponentTest : public QObject
{
    Q_OBJECT
private slots:
    void defaults();
    void flagsInTheDescription_data();
    void flagsInTheDescription();
    void buttonsAndDefaultInTheDescription_data();
    void buttonsAndDefaultInTheDescription();
    void customButtonsInTheDescription();
    void radioButtonsInTheDescription();
    void itemIdsAreNeverReused();
    void emptyCaptionIsRefused();
    void oneDefaultPerCollection();
    void assignCopiesTheDescription();
    void iconSizes_data();
    void iconSizes();
    void customIconSwitchesToCustom();
    void navigationOnlyWhileRunning();
    void customButtonResults();
    void commonButtonResultAndNoShownDefault();
    void buttonClickCanKeepTheDialogOpen();
    void liveTextWhileRunning();
    void radioAndVerificationResults();
    void emulationFailureRaisesItsCause();
    void handlerFailureStaysInTheCallback();
    void hyperlinksAndCustomization();
    void timerCanResetAndClose();
    void handlerMayCloseBeforeTheDialogShows();
};

void TaskDlgComponentTest::defaults()
{
    TKWTaskDialog d;
    QVERIFY(d.Buttons() == (TTaskDialogCommonButtons{tcbOk, tcbCancel}));
    QCOMPARE(d.DefaultButton(), tcbOk);
    QCOMPARE(d.MainIcon(), tdiInformation);
    QCOMPARE(d.FooterIcon(), tdiNone);
    QVERIFY(d.Flags() == TKWTaskDialogFlags{tdfAllowDialogCancellation});
    QCOMPARE(d.PlatformMode(), tdmAuto);
    QVERIFY(!d.Handle());
    // The icon is resolved from the kind: tdiInformation yields a picture, tdiNone in the footer
    // yields a null icon.
    QVERIFY(!d.RealMainIcon().isNull());
    QVERIFY(d.RealFooterIcon().isNull());
    QCOMPARE(d.ProgressBar().Max(), 100);
    // Sending to a dialog that is not running does nothing.
    QCOMPARE(d.SendDialogMessage(TDM_CLICK_BUTTON, IDOK, 0), qintptr(-1));
    d.setText(QStringLiteral("stored only"));
    QCOMPARE(d.Text(), QStringLiteral("stored only"));
    // The platform mode keeps its value; the emulation runs either way.
    d.setPlatformMode(tdmNever);
    QCOMPARE(d.PlatformMode(), tdmNever);
}

void TaskDlgComponentTest::flagsInTheDescription_data()
{
    QTest::addColumn<QList<int>>("flags");
    QTest::addColumn<bool>("withCustomButton");
    QTest::addColumn<unsigned>("expected");
    // These four bits are expected even when no flag is set. The last one is there because no
    // radio button is marked as default; radioButtonsInTheDescription shows it going away.
    const unsigned base = TDF_ENABLE_HYPERLINKS | TDF_USE_HICON_MAIN | TDF_USE_HICON_FOOTER |
                          TDF_NO_DEFAULT_RADIO_BUTTON;
    QTest::newRow("none") << QList<int>{} << false << base;
    // The expected bits are written as numbers, so a wrong value in a TDF constant fails here too.
    // Together the nine flags add 0xBBC8 to the base.
    QTest::newRow("each flag its bit")
        << QList<int>{tdfAllowDialogCancellation, tdfExpandFooterArea, tdfExpandedByDefault,
                      tdfVerificationFlagChecked, tdfCallbackTimer, tdfPositionRelativeToWindow, tdfRtlLayout,
                      tdfCanBeMinimized, tdfShowProgressBar}
        << false << (base | 0x0008 | 0x0040 | 0x0080 | 0x0100 | 0x0800 | 0x1000 | 0x2000 | 0x8000 | 0x0200);
    // Without a custom button there is nothing to show as a link, so both link flags are left out
    // and the result is the plain base.
    QTest::newRow("command links need custom buttons") << QList<int>{tdfUseCommandLinks, tdfUseCommandLinksNoIcon}
                                                       << false << base;
    QTest::newRow("command links") << QList<int>{tdfUseCommandLinks} << true << (base | 0x0010);
    // The two link bits exclude each other in the description: with both flags set only 0x0020
    // appears, not 0x0030.
    QTest::newRow("no-icon links drop the links bit")
        << QList<int>{tdfUseCommandLinks, tdfUseCommandLinksNoIcon} << true << (base | 0x0020);
}

void TaskDlgComponentTest::flagsInTheDescription()
{
    QFETCH(QList<int>, flags);
    QFETCH(bool, withCustomButton);
    TKWTaskDialog d;
    TKWTaskDialogFlags set;
    for (int f : flags)
        set.include(TKWTaskDialogFlag(f));
    d.setFlags(set);
    // One item in the collection is enough to let the link flags through.
    if (withCustomButton)
        d.CustomButtons().Add()->setCaption(QStringLiteral("Go"));
    QTEST(d.BuildTaskDialogConfig(nullptr).dwFlags, "expected");
}

void TaskDlgComponentTest::buttonsAndDefaultInTheDescription_data()
{
    QTest::addColumn<QList<int>>("buttons");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<unsigned>("expectedButtons");
    QTest::addColumn<int>("expectedDefault");
    QTest::newRow("OK") << QList<int>{tcbOk} << int(tcbOk) << 1u << 1;
    // The two expected numbers use different scales. The button set is a bit mask with OK 1, Yes
    // 2, No 4, Cancel 8, Retry 16 and Close 32, so Yes and No give 2 + 4 = 6. The default is a
    // button id, where OK is 1, Cancel 2, Retry 4, Yes 6, No 7 and Close 8.
    QTest::newRow("Yes No, default No") << QList<int>{tcbYes, tcbNo} << int(tcbNo) << 6u << 7;
    QTest::newRow("all, default Yes") << QList<int>{tcbOk, tcbYes, tcbNo, tcbCancel, tcbRetry, tcbClose}
                                      << int(tcbYes) << 63u << 6;
    QTest::newRow("Cancel") << QList<int>{tcbCancel} << int(tcbCancel) << 8u << 2;
    QTest::newRow("Retry") << QList<int>{tcbRetry} << int(tcbRetry) << 16u << 4;
    QTest::newRow("Close") << QList<int>{tcbClose} << int(tcbClose) << 32u << 8;
    // The default is passed on as it was set, without a check that its button is shown: id 7
    // appears although the mask holds only OK.
    QTest::newRow("default No not shown") << QList<int>{tcbOk} << int(tcbNo) << 1u << 7;
    // The marker stands for a default among the custom buttons. With no such item there is no id
    // to give, so the description says 0.
    QTest::newRow("custom default marker") << QList<int>{tcbOk} << int(tcbCustomDefault) << 1u << 0;
}

void TaskDlgComponentTest::buttonsAndDefaultInTheDescription()
{
    QFETCH(QList<int>, buttons);
    QFETCH(int, defaultButton);
    TKWTaskDialog d;
    TTaskDialogCommonButtons set;
    for (int b : buttons)
        set.include(TTaskDialogCommonButton(b));
    d.setButtons(set);
    d.setDefaultButton(TTaskDialogCommonButton(defaultButton));
    const TKWTaskDialogConfig c = d.BuildTaskDialogConfig(nullptr);
    QTEST(c.dwCommonButtons, "expectedButtons");
    QTEST(c.nDefaultButton, "expectedDefault");
}

void TaskDlgComponentTest::customButtonsInTheDescription()
{
    TKWTaskDialog d;
    d.setCaption(QStringLiteral("Cap"));
    d.setTitle(QStringLiteral("Title"));
    d.setText(QStringLiteral("Text"));
    d.setFooterText(QStringLiteral("Foot"));
    d.setVerificationText(QStringLiteral("Verify"));
    d.setExpandedInformation(QStringLiteral("More"));
    d.setExpandButtonCaption(QStringLiteral("Expand"));
    d.setCollapseButtonCaption(QStringLiteral("Collapse"));
    // Ids start at 100, so the two items added here get 100 and 101, the numbers expected in
    // pButtons below.
    TKWTaskDlgButtonItem *a = d.CustomButtons().Add();
    a->setCaption(QStringLiteral("Open"));
    a->setCommandLinkHint(QStringLiteral("the last file"));
    TKWTaskDlgButtonItem *b = d.CustomButtons().Add();   // no caption
    // Marking a custom item as default also moves DefaultButton from tcbOk to tcbCustomDefault,
    // and the description then names the item's id, 101.
    b->setDefault(true);

    TKWTaskDialogConfig c = d.BuildTaskDialogConfig(nullptr);
    QCOMPARE(c.pszWindowTitle, QStringLiteral("Cap"));
    QCOMPARE(c.pszMainInstruction, QStringLiteral("Title"));
    QCOMPARE(c.pszContent, QStringLiteral("Text"));
    QCOMPARE(c.pszFooter, QStringLiteral("Foot"));
    QCOMPARE(c.pszVerificationText, QStringLiteral("Verify"));
    QCOMPARE(c.pszExpandedInformation, QStringLiteral("More"));
    // The pairing looks crossed but is right: the text of the collapsed control invites the user
    // to expand, so it comes from the expand caption, and the other way round.
    QCOMPARE(c.pszCollapsedControlText, QStringLiteral("Expand"));
    QCOMPARE(c.pszExpandedControlText, QStringLiteral("Collapse"));
    QCOMPARE(c.pButtons, (std::vector<TKWTaskDialogButton>{{100, "Open"}, {101, "(Unnamed)"}}));
    QCOMPARE(c.nDefaultButton, 101);
    QCOMPARE(d.DefaultButton(), tcbCustomDefault);

    // The hint reaches the description only with command links, joined to the caption by a line
    // break. Before this flag the first item read just "Open"; the second has no hint and gets no
    // break.
    d.setFlags(d.Flags() + tdfUseCommandLinks);
    c = d.BuildTaskDialogConfig(nullptr);
    QCOMPARE(c.pButtons, (std::vector<TKWTaskDialogButton>{{100, "Open\nthe last file"}, {101, "(Unnamed)"}}));

    // The progress bar's marquee shows only with the progress bar flag.
    d.ProgressBar().setMarquee(true);
    // Marquee is a stored setting of the bar, so it survives while the bar is hidden and takes
    // effect as soon as the flag is added.
    QVERIFY(!(d.BuildTaskDialogConfig(nullptr).dwFlags & TDF_SHOW_MARQUEE_PROGRESS_BAR));
    d.setFlags(d.Flags() + tdfShowProgressBar);
    QVERIFY(d.BuildTaskDialogConfig(nullptr).dwFlags & TDF_SHOW_MARQUEE_PROGRESS_BAR);
}

void TaskDlgComponentTest::radioButtonsInTheDescription()
{
    TKWTaskDialog d;
    d.RadioButtons().Add()->setCaption(QStringLiteral("One"));
    TKWTaskDlgRadioButtonItem *two = d.RadioButtons().Add();
    two->setCaption(QStringLiteral("Two"));
    TKWTaskDialogConfig c = d.BuildTaskDialogConfig(nullptr);
    QCOMPARE(c.pRadioButtons, (std::vector<TKWTaskDialogButton>{{100, "One"}, {101, "Two"}}));
    QVERIFY(c.dwFlags & TDF_NO_DEFAULT_RADIO_BUTTON);
    // A default radio button changes two things that must agree: its id goes into
    // nDefaultRadioButton, and the flag saying that there is no default is dropped.
    two->setDefault(true);
    c = d.BuildTaskDialogConfig(nullptr);
    QCOMPARE(c.nDefaultRadioButton, 101);
    QVERIFY(!(c.dwFlags & TDF_NO_DEFAULT_RADIO_BUTTON));
    QCOMPARE(d.DefaultButton(), tcbOk);   // a radio default leaves the common default alone
}

void TaskDlgComponentTest::itemIdsAreNeverReused()
{
    TKWTaskDialog d;
    // Custom and radio buttons draw their ids from one counter of the dialog, so an id is unique
    // across both collections: 100, 101 and 102 alternate between them.
    QCOMPARE(d.CustomButtons().Add()->Id(), 100);
    QCOMPARE(d.RadioButtons().Add()->Id(), 101);
    QCOMPARE(d.CustomButtons().Add()->Id(), 102);
    // Delete takes an index, not an id: index 1 is the item with id 102. Clear then removes id
    // 100, yet the counter goes on and the next item gets 103, so an old id can't reach a new
    // item.
    d.CustomButtons().Delete(1);
    d.CustomButtons().Clear();
    QCOMPARE(d.CustomButtons().Add()->Id(), 103);
    TKWTaskDlgButtonItem *found = nullptr;
    QVERIFY(d.CustomButtons().TryGet(103, found));
    QCOMPARE(found, d.CustomButtons().Items(0));
    // A failed look-up also sets the output to null. The variable still held item 103 from the
    // call before, so a caller that ignores the return value does not go on with a stale item.
    QVERIFY(!d.CustomButtons().TryGet(100, found));
    QVERIFY(!found);
    QCOMPARE(d.RadioButtons().FindById(101), d.RadioButtons().Items(0));
}

void TaskDlgComponentTest::emptyCaptionIsRefused()
{
    TKWTaskDialog d;
    TKWTaskDlgButtonItem *item = d.CustomButtons().Add();
    item->setCaption(QString());   // empty already: allowed
    item->setCaption(QStringLiteral("Go"));
    try {
        // The exception must come before the caption is stored, because the old text "Go" is
        // expected to be intact afterwards.
        item->setCaption(QString());
        QFAIL("an empty caption was accepted");
    } catch (const EKWCustomTaskDialog &e) {
        QCOMPARE(e.message(), QStringLiteral("Caption cannot be empty"));
    }
    QCOMPARE(item->Caption(), QStringLiteral("Go"));
}

void TaskDlgComponentTest::oneDefaultPerCollection()
{
    TKWTaskDialog d;
    TKWTaskDlgButtonItem *a = d.CustomButtons().Add();
    TKWTaskDlgButtonItem *b = d.CustomButtons().Add();
    a->setDefault(true);
    // Setting a new default clears the one before it in the same collection, so the caller doesn't
    // have to reset a first.
    b->setDefault(true);
    QVERIFY(!a->Default());
    QVERIFY(b->Default());
    QCOMPARE(d.CustomButtons().Default(), b);
    // The link between common and custom defaults works in both directions: a custom default
    // replaces the common one, and choosing a common one here clears the mark on b.
    d.setDefaultButton(tcbCancel);   // a common default clears the custom one
    QVERIFY(!d.CustomButtons().Default());
    b->setDefault(true);
    // The collection must forget the deleted item, or Default would return a pointer to freed
    // memory.
    d.CustomButtons().Delete(1);   // a freed item stops being the default
    QVERIFY(!d.CustomButtons().Default());
    // The earlier tcbCancel does not come back. Making b the default had replaced it by the custom
    // marker, and with b gone the marker yields 0.
    QCOMPARE(d.BuildTaskDialogConfig(nullptr).nDefaultButton, 0);
}

void TaskDlgComponentTest::assignCopiesTheDescription()
{
    TKWTaskDialog source;
    source.setCaption(QStringLiteral("Cap"));
    source.setTitle(QStringLiteral("Title"));
    source.setText(QStringLiteral("Text"));
    source.setFooterText(QStringLiteral("Foot"));
    source.setButtons({tcbYes, tcbNo});
    source.setMainIcon(tdiWarning);
    source.setFooterIcon(tdiError);
    // The help context and the event handler are given values so that the last checks can tell
    // "not copied" from "never set".
    source.setHelpContext(55);
    source.setFlags({tdfUseCommandLinks, tdfVerificationFlagChecked});
    source.ProgressBar().setPosition(40);
    TKWTaskDlgButtonItem *link = source.CustomButtons().Add();
    link->setCaption(QStringLiteral("Install"));
    link->setCommandLinkHint(QStringLiteral("needs administrator rights"));
    link->setElevationRequired(true);
    link->setModalResult(42);
    link->setEnabled(false);
    // The copy has to carry the mark over to its own new item and take tcbCustomDefault with it,
    // since both are read back below.
    link->setDefault(true);
    source.RadioButtons().Add()->setCaption(QStringLiteral("Radio"));
    source.OnDialogCreated = [](TKWCustomTaskDialog *) {};

    TKWTaskDialog copy;
    // Assign fills the copy's collections with items of its own, which are read through the copy
    // and not through the pointers into source.
    copy.Assign(source);
    QCOMPARE(copy.Caption(), QStringLiteral("Cap"));
    QCOMPARE(copy.Title(), QStringLiteral("Title"));
    QCOMPARE(copy.Text(), QStringLiteral("Text"));
    QCOMPARE(copy.FooterText(), QStringLiteral("Foot"));
    QVERIFY(copy.Buttons() == (TTaskDialogCommonButtons{tcbYes, tcbNo}));
    QCOMPARE(copy.MainIcon(), tdiWarning);
    QCOMPARE(copy.FooterIcon(), tdiError);
    QVERIFY(copy.Flags() == source.Flags());
    QCOMPARE(copy.ProgressBar().Position(), 40);
    QCOMPARE(copy.CustomButtons().Count(), 1);
    TKWTaskDlgButtonItem *copied = copy.CustomButtons().Items(0);
    QCOMPARE(copied->Caption(), QStringLiteral("Install"));
    QCOMPARE(copied->CommandLinkHint(), QStringLiteral("needs administrator rights"));
    QVERIFY(copied->ElevationRequired());
    QCOMPARE(copied->ModalResult(), 42);
    QVERIFY(!copied->Enabled());
    QVERIFY(copied->Default());
    QCOMPARE(copy.DefaultButton(), tcbCustomDefault);
    QCOMPARE(copy.RadioButtons().Items(0)->Caption(), QStringLiteral("Radio"));
    // Events and the help context stay behind.
    QCOMPARE(copy.HelpContext(), 0);
    QVERIFY(!copy.OnDialogCreated);
}

void TaskDlgComponentTest::iconSizes_data()
{
    QTest::addColumn<double>("dpi");
    QTest::addColumn<int>("large");
    QTest::addColumn<int>("small");
    QTest::newRow("96") << 96.0 << 32 << 16;
    // Neither size is a plain scaling by dpi / 96. At 120 dpi the large icon would be 32 * 1.25 =
    // 40 but stays at 32, while the small one does grow to 16 * 1.25 = 20.
    QTest::newRow("120") << 120.0 << 32 << 20;
    QTest::newRow("144") << 144.0 << 48 << 24;
    // The large icon doubles to 64, but the small one stops at 24 where scaling would give 32.
    QTest::newRow("192") << 192.0 << 64 << 24;
}

void TaskDlgComponentTest::iconSizes()
{
    QFETCH(double, dpi);
    QTEST(KWTaskDlgIconSize(false, dpi), "large");
    QTEST(KWTaskDlgIconSize(true, dpi), "small");
}

void TaskDlgComponentTest::customIconSwitchesToCustom()
{
    TKWTaskDialog d;
    QPixmap picture(32, 32);
    picture.fill(Qt::red);
    // Giving a picture also switches the kind to tdiCustom, so no separate setMainIcon call is
    // needed.
    d.setCustomMainIcon(QIcon(picture));
    QCOMPARE(d.MainIcon(), tdiCustom);
    // A pixel is compared because a non-null icon alone could still be a standard one.
    QCOMPARE(d.RealMainIcon().pixmap(32, 32).toImage().pixelColor(5, 5), QColor(Qt::red));
    d.setMainIcon(tdiWarning);   // any other icon drops the custom picture
    QVERIFY(d.CustomMainIcon().isNull());
    d.setMainIcon(tdiNone);
    QVERIFY(d.RealMainIcon().isNull());
    QVERIFY(d.BuildTaskDialogConfig(nullptr).hMainIcon.isNull());
}

void TaskDlgComponentTest::navigationOnlyWhileRunning()
{
    TKWTaskDialog d;
    for (bool begin : {true, false}) {
        // The try block is inside the loop so that both calls are checked: BeginNavigate in the
        // first pass and Navigate in the second, each with the same message.
        try {
            begin ? d.BeginNavigate() : d.Navigate();
            QFAIL("navigation outside of execution was accepted");
        } catch (const EKWCustomTaskDialog &e) {
            QCOMPARE(e.message(), QStringLiteral("Navigation is not allowed outside of execution."));
        }
    }

    // While running: the pending mark stops messages until the new page is shown.
    d.setButtons({tcbOk});
    QStringList contents;
    // The guard lets the handler navigate once. The contents list gets its first entry before
    // Navigate is called, so if the event comes again for the new page the handler returns at once
    // and does not navigate without end.
    d.OnDialogCreated = [&contents](TKWCustomTaskDialog *sender) {
        if (!contents.isEmpty())
            return;
        // From here until Navigate the changes to text and buttons only prepare the next page, and
        // messages are refused with -1 although the dialog is running. Without that, the click on
        // OK would act on the page that is being replaced.
        sender->BeginNavigate();
        QCOMPARE(sender->SendDialogMessage(TDM_CLICK_BUTTON, IDOK, 0), qintptr(-1));
        sender->setText(QStringLiteral("Second page"));
        sender->setButtons({tcbCancel});
        contents << "navigating";
        sender->Navigate();
    };
    int navigated = 0;
    d.OnNavigated = [&navigated](TKWCustomTaskDialog *) { ++navigated; };
    // By the time this step runs the second page is in place. The OK button still exists as a
    // child but is hidden, so the test asks for its visibility and not for its absence.
    onTaskDialog([&contents](TKWCustomDialogTemplate *form) {
        contents << form->findChild<TKWTaskHTMLLabel *>("Content")->Caption();
        QVERIFY(!form->findChild<QPushButton *>("btnOk")->isVisible());
        form->findChild<QPushButton *>("btnCancel")->click();
    });
    QCOMPARE(d.Execute(nullptr), IDCANCEL);
    // The order of the entries shows that the navigation was over before the step saw the form.
    QCOMPARE(contents, (QStringList{"navigating", "Second page"}));
    QCOMPARE(navigated, 1);
    QVERIFY(!d.Handle());
}

void TaskDlgComponentTest::customButtonResults()
{
    TKWTaskDialog d;
    TKWTaskDlgButtonItem *copy = d.CustomButtons().Add();
    copy->setCaption(QStringLiteral("&Co&py to Clipboard"));
    // The modal result happens to equal the id of this item. The second item keeps the two apart:
    // its id is 101 but its result is 0.
    copy->setModalResult(100);
    TKWTaskDlgButtonItem *plain = d.CustomButtons().Add();
    plain->setCaption(QStringLiteral("Plain"));
    QCOMPARE(copy->Id(), 100);

    QCOMPARE(runAndClick(d, "CustomButton100"), 100);
    QCOMPARE(d.Clicked(), copy);
    // A custom button without a modal result still closes the dialog, and Execute returns 0. Only
    // Clicked tells which button it was.
    QCOMPARE(runAndClick(d, "CustomButton101"), 0);
    QCOMPARE(d.ModalResult(), 0);
    QCOMPARE(d.Clicked(), plain);
    // The same component runs a third time; a common button must clear the Clicked item left by
    // the run before.
    QCOMPARE(runAndClick(d, "btnCancel"), IDCANCEL);
    QVERIFY(!d.Clicked());
}

void TaskDlgComponentTest::commonButtonResultAndNoShownDefault()
{
    TKWTaskDialog d;
    d.setButtons({tcbOk});
    // No is not among the shown buttons, so the description names a default that does not exist on
    // the form. Return then has to act on the focused OK button.
    d.setDefaultButton(tcbNo);
    QCOMPARE(d.BuildTaskDialogConfig(nullptr).nDefaultButton, IDNO);
    onTaskDialog([](TKWCustomDialogTemplate *form) {
        typeKey(form, Qt::Key_Return);   // the focus starts on the leftmost common button
    });
    QCOMPARE(d.Execute(nullptr), IDOK);
}

void TaskDlgComponentTest::buttonClickCanKeepTheDialogOpen()
{
    TKWTaskDialog d;
    d.setButtons({tcbOk, tcbCancel});
    QList<int> asked;
    // The handler is asked on each attempt to close. On the first the list has one entry, 1 > 1 is
    // false and the dialog stays; on the second 2 > 1 is true and it closes.
    d.OnButtonClick = [&asked](TKWCustomTaskDialog *, int AModalResult, TKWTaskDlgButtonItem *, bool &ACanClose) {
        asked << AModalResult;
        ACanClose = asked.size() > 1;
    };
    onTaskDialog([](TKWCustomDialogTemplate *form) {
        form->findChild<QPushButton *>("btnOk")->click();
        QVERIFY(form->isVisible());
        // Closing the window asks the same handler as a button does, with IDCANCEL as the result.
        form->close();
    });
    QCOMPARE(d.Execute(nullptr), IDCANCEL);
    QCOMPARE(asked, (QList<int>{IDOK, IDCANCEL}));
}

void TaskDlgComponentTest::liveTextWhileRunning()
{
    TKWTaskDialog d;
    d.setText(QStringLiteral("Before"));
    QString shown;
    // Capturing by reference is fine here, because the step runs inside Execute while the locals
    // of the test still exist.
    onTaskDialog([&](TKWCustomDialogTemplate *form) {
        QCOMPARE(d.Handle(), form);
        d.setText(QStringLiteral("While running"));
        d.setTitle(QStringLiteral("Title now"));
        // The labels are read before the form closes, as the setters must reach the visible dialog
        // and not just the stored values.
        shown = form->findChild<TKWTaskHTMLLabel *>("Content")->Caption() + "|" +
                form->findChild<TKWTaskHTMLLabel *>("KWTaskDialogMainInstructionLabel")->Caption();
        // The progress bar flag is not set, so this covers moving the position in a running dialog
        // that shows no bar.
        d.ProgressBar().setPosition(10);
        form->close();
    });
    d.Execute(nullptr);
    QCOMPARE(shown, QStringLiteral("While running|Title now"));
    QVERIFY(!d.Handle());
}

void TaskDlgComponentTest::radioAndVerificationResults()
{
    TKWTaskDialog d;
    d.setVerificationText(QStringLiteral("Do not ask again"));
    d.RadioButtons().Add()->setCaption(QStringLiteral("A"));
    TKWTaskDlgRadioButtonItem *b = d.RadioButtons().Add();
    b->setCaption(QStringLiteral("B"));
    int verificationEvents = 0;
    d.OnVerificationClick = [&](TKWCustomTaskDialog *) { ++verificationEvents; };
    TKWTaskDlgRadioButtonItem *reported = nullptr;
    d.OnRadioButtonClick = [&](TKWCustomTaskDialog *, TKWTaskDlgRadioButtonItem *item) { reported = item; };
    onTaskDialog([&](TKWCustomDialogTemplate *form) {
        // The object name is built from the id: A has 100 and B has 101, so this clicks
        // RadioButton101.
        form->findChild<QRadioButton *>(QStringLiteral("RadioButton%1").arg(b->Id()))->click();
        // Ticking the box from code counts as a verification click, which is why exactly one event
        // is expected although nobody clicks the box.
        d.setFlags(d.Flags() + tdfVerificationFlagChecked);   // ticks the box of the running dialog
        form->findChild<QPushButton *>("btnOk")->click();
    });
    QCOMPARE(d.Execute(nullptr), IDOK);
    QCOMPARE(d.Selected(), b);
    QCOMPARE(reported, b);
    QVERIFY(d.Flags().contains(tdfVerificationFlagChecked));
    QCOMPARE(verificationEvents, 1);
}

void TaskDlgComponentTest::emulationFailureRaisesItsCause()
{
    FailingTaskDialog d;
    try {
        // The failure happens while the dialog is being created, yet it must arrive here with its
        // own type and message. The handle has to be cleared on this way out as well.
        d.Execute(nullptr);
        QFAIL("the failure was not raised");
    } catch (const EKWCustomTaskDialog &e) {
        QCOMPARE(e.message(), QStringLiteral("No room for the dialog"));
    }
    QVERIFY(!d.Handle());
}

void TaskDlgComponentTest::handlerFailureStaysInTheCallback()
{
    QTemporaryDir dir;
    const QString report = dir.filePath("bugreport.txt");
    // The report file must be set before Execute, since the handler fails during the run. It lies
    // in the temporary directory, which is removed when dir goes out of scope.
    ExceptionReporter::setBugReportFile(report);
    TKWTaskDialog d;
    d.setButtons({tcbOk});
    d.OnDialogCreated = [](TKWCustomTaskDialog *) { throw std::runtime_error("handler broke"); };
    // The dialog has to survive the failing handler: this step still finds a working OK button,
    // and Execute returns normally.
    onTaskDialog([](TKWCustomDialogTemplate *form) { form->findChild<QPushButton *>("btnOk")->click(); });
    QCOMPARE(d.Execute(nullptr), IDOK);
    QFile file(report);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(file.readAll()).contains("handler broke"));
}

void TaskDlgComponentTest::handlerMayCloseBeforeTheDialogShows()
{
    TKWTaskDialog d;
    d.setButtons({tcbYes, tcbNo});
    // The click arrives during creation, before the form is visible, and must not be lost. No step
    // is handed over here, so nothing else would end the run.
    d.OnDialogCreated = [](TKWCustomTaskDialog *sender) { sender->SendDialogMessage(TDM_CLICK_BUTTON, IDNO, 0); };
    QCOMPARE(d.Execute(nullptr), IDNO);
}

void TaskDlgComponentTest::hyperlinksAndCustomization()
{
    TKWTaskDialog d;
    d.setButtons({tcbOk});
    d.setText(QStringLiteral("See <a href=\"help:backup\">the help</a>"));
    // Without a handler a link click changes nothing.
    onTaskDialog([](TKWCustomDialogTemplate *form) {
        // The label's link click is raised directly, so the test does not depend on where the link
        // is drawn.
        form->findChild<TKWTaskHTMLLabel *>("Content")->LinkClicked(QStringLiteral("help:backup"));
        form->close();
    });
    d.Execute(nullptr);
    QVERIFY(d.URL().isEmpty());

    QStringList links;
    // With a handler set, the same click is also remembered in URL, which keeps its value after
    // the dialog has closed.
    d.OnHyperlinkClick = [&links](TKWCustomTaskDialog *, const QString &URL) { links << URL; };
    // Both pointers are only compared after the run and not followed, so it does not matter
    // whether the form still exists then.
    TKWCustomDialogTemplate *customized = nullptr;
    d.OnCustomize = [&customized](QObject *, TKWCustomDialogTemplate *dialog) { customized = dialog; };
    TKWCustomDialogTemplate *shown = nullptr;
    onTaskDialog([&shown](TKWCustomDialogTemplate *form) {
        shown = form;
        // A link click leaves the dialog open; the Return key after it ends the run with IDOK.
        form->findChild<TKWTaskHTMLLabel *>("Content")->LinkClicked(QStringLiteral("help:backup"));
        typeKey(form, Qt::Key_Return);   // activates the form first
    });
    QCOMPARE(d.Execute(nullptr), IDOK);
    QCOMPARE(links, QStringList{"help:backup"});
    QCOMPARE(d.URL(), QStringLiteral("help:backup"));
    QCOMPARE(customized, shown);
}

void TaskDlgComponentTest::timerCanResetAndClose()
{
    TKWTaskDialog d;
    // The timer flag is added to the default flags, so cancelling stays allowed.
    d.setFlags(d.Flags() + tdfCallbackTimer);
    QList<unsigned> ticks;
    // Each tick asks for a reset, and the third one also asks to close. Both answers go back
    // through the reference parameters.
    d.OnTimer = [&ticks](TKWCustomTaskDialog *, unsigned ATickCount, bool &AReset, bool &AClose) {
        ticks << ATickCount;
        AReset = true;
        AClose = ticks.size() == 3;
    };
    QCOMPARE(d.Execute(nullptr), IDCANCEL);   // closed like the close box
    QCOMPARE(ticks.size(), 3);
    // Each value counts from the last reset, so it has to stay small however many ticks came
    // before.
    for (unsigned t : std::as_const(ticks))
        QVERIFY2(t < 1000, "the count restarts after each reset");
}

QTEST_MAIN(TaskDlgComponentTest)
#include "tst_taskdlg_component.moc"
