// The balloon's push button and its dialog kinds.
#include "common/klaCoreMsb.h"
#include "common/klaCoreMsd.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QMimeData>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

// Runs `step` once the balloon's content shows (inside its modal loop).
void whenShown(TAssistantBalloon *b, std::function<void()> step)
{
    // Call this before the modal Show call, which does not return until the balloon is answered.
    // The timer then ticks inside that loop every 10 ms until the content is up.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [b, step, poll] {
        // Visible() alone is not enough: the client panel with the controls must also be unhidden
        // before a step can click on them.
        if (!b->Visible() || b->clientPanel()->isHidden())
            return;
        // The lambda runs from this timer's own signal, so the timer is released through the event
        // loop and not deleted on the spot.
        poll->deleteLater();
        step();
    });
    poll->start(10);
}

// The counterpart for balloons shown without a modal loop: the test itself runs the event loop,
// for up to five seconds, and gets false if the content never appears.
bool waitShown(TAssistantBalloon *b)
{
    return QTest::qWaitFor([b] { return b->Visible() && !b->clientPanel()->isHidden(); }, 5000);
}

} // namespace

class TestBalloonDialogs : public QObject
{
    Q_OBJECT
private slots:
    void buttonHandsItsResultToTheForm();
    void zeroResultResetsTheFormFirst();
    void heldKeyRepeatsTheClick();
    void dialogKeys_data();
    void dialogKeys();
    void buttonRegionFollowsItsSize();
    void messageWithoutButtonsDoesNotWait();
    void messageButtonsAnswer_data();
    void messageButtonsAnswer();
    void messageCheckBoxKeepsItsState();
    void inputQuery_data();
    void inputQuery();
    void tipsBrowse();
    void guidePagesThroughTopics();
    void topicClickEndsModalGuide();
    void emptyGuideIsNotShown();
    void customPanelIsShownInside();
};

void TestBalloonDialogs::buttonHandsItsResultToTheForm()
{
    QDialog dialog;
    auto *button = new TkvButton(&dialog);
    button->setCaption(QStringLiteral("&Yes"));
    // A nonzero modal result is all the dialog needs to close: the click stores mrYes as its
    // result and hides it, with no handler connected.
    button->setModalResult(mrYes);
    QCOMPARE(button->size(), QSize(115, 25));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(mrYes));
    QVERIFY(!dialog.isVisible());
}

void TestBalloonDialogs::zeroResultResetsTheFormFirst()
{
    QDialog dialog;
    auto *button = new TkvButton(&dialog);
    // The 5 plays a leftover result. The button has no modal result of its own, so its click
    // writes 0 to the form, and the handler must already read 0, which proves the write comes
    // before the clicked signal.
    dialog.setResult(5);
    int resultSeen = -1;
    QObject::connect(button, &TkvButton::clicked, [&] { resultSeen = dialog.result(); });
    button->Click();
    QCOMPARE(resultSeen, 0);
}

void TestBalloonDialogs::heldKeyRepeatsTheClick()
{
    QWidget form;
    auto *button = new TkvButton(&form);
    int clicks = 0;
    QObject::connect(button, &TkvButton::clicked, [&clicks] { ++clicks; });
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    button->setFocus();
    QTest::keyPress(button, Qt::Key_Space);
    QVERIFY(button->focusStates() & fsPressed);
    // This second press arrives with no release in between and still counts as a click.
    QTest::sendKeyEvent(QTest::Press, button, Qt::Key_Space, ' ', Qt::NoModifier);
    // The last argument marks the event as auto-repeat, which is what a held key sends. With the
    // two presses before it, that makes three clicks.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(button, &repeat);
    QCOMPARE(clicks, 3);
    // The clicks were counted before this release, so they come from the presses alone. The
    // release only clears the pressed state.
    QTest::keyRelease(button, Qt::Key_Space);
    QVERIFY(!(button->focusStates() & fsPressed));
}

void TestBalloonDialogs::dialogKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("isDefault");
    QTest::addColumn<bool>("isCancel");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("modifiers");
    // This column is also the expected return value of DialogKey(): true when a button took the
    // key, false when the key is left for others.
    QTest::addColumn<bool>("clicked");
    QTest::newRow("Esc on a Cancel button") << int(Qt::Key_Escape) << false << true << true << 0 << true;
    QTest::newRow("Enter on a Default button") << int(Qt::Key_Return) << true << false << true << 0 << true;
    QTest::newRow("Esc on a disabled Cancel button passes on") << int(Qt::Key_Escape) << false << true << false << 0 << false;
    QTest::newRow("Enter on a Cancel button passes on") << int(Qt::Key_Return) << false << true << true << 0 << false;
    // The same Default button accepts plain Enter above, so the modifier alone makes the
    // difference here.
    QTest::newRow("Ctrl+Enter passes on") << int(Qt::Key_Return) << true << false << true << int(Qt::ControlModifier) << false;
}

void TestBalloonDialogs::dialogKeys()
{
    QFETCH(int, key);
    QFETCH(bool, isDefault);
    QFETCH(bool, isCancel);
    QFETCH(bool, enabled);
    QFETCH(int, modifiers);
    QFETCH(bool, clicked);
    QWidget form;
    auto *button = new TkvButton(&form);
    button->setDefault(isDefault);
    button->setCancel(isCancel);
    button->setEnabled(enabled);
    bool wasClicked = false;
    QObject::connect(button, &TkvButton::clicked, [&wasClicked] { wasClicked = true; });
    QKeyEvent event(QEvent::KeyPress, key, Qt::KeyboardModifiers(modifiers));
    // The event is handed over directly, so the form need not be shown or have focus. Return value
    // and click must agree, or a key would be swallowed without effect or handled twice.
    QCOMPARE(TkvButton::DialogKey(&form, &event), clicked);
    QCOMPARE(wasClicked, clicked);
}

void TestBalloonDialogs::buttonRegionFollowsItsSize()
{
    QWidget form;
    form.resize(200, 100);
    auto &button = *new TkvButton(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // The mask has to be rebuilt on each resize. The second size, 120 by 20, is wider but lower
    // than 80 by 30, so a mask left from the first would be wrong in both directions.
    button.resize(80, 30);
    QCOMPARE(button.mask().boundingRect(), QRect(0, 0, 80, 30));
    QVERIFY(!button.mask().contains(QPoint(0, 0)));   // rounded corner
    QVERIFY(button.mask().contains(QPoint(40, 15)));
    button.resize(120, 20);
    QCOMPARE(button.mask().boundingRect(), QRect(0, 0, 120, 20));
}

void TestBalloonDialogs::messageWithoutButtonsDoesNotWait()
{
    TAssistantBalloon b;
    // With an empty button set there is nothing to answer, so the call returns 0 at once and the
    // balloon stays up. That is why no step is queued before it.
    QCOMPARE(b.ShowMsgDlg(QStringLiteral("Saved."), QStringLiteral("Backup"), mtInformation, 0, 0, mbOK), 0);
    QVERIFY(b.Visible());
    QVERIFY(b.NoActivate());
    QCOMPARE(b.AutoHideDelay(), 0);
    QVERIFY(waitShown(&b));
    QCOMPARE(b.titleLabel()->text(), QStringLiteral("Backup"));
    QVERIFY(!b.iconLabel()->isHidden());
    // A click on the text dismisses the balloon. The check after it keeps the event loop running,
    // since the hiding need not happen within the click.
    QTest::mouseClick(b.msgLabel(), Qt::LeftButton);
    QTRY_VERIFY(!b.isVisible());
}

void TestBalloonDialogs::messageButtonsAnswer_data()
{
    QTest::addColumn<unsigned>("buttons");
    // Either "Esc", "Enter" or the object name of the button to click.
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expected");
    QTest::newRow("click No") << unsigned(mbYes | mbNo) << QStringLiteral("NoBtn") << int(mrNo);
    QTest::newRow("click Yes") << unsigned(mbYes | mbNo) << QStringLiteral("YesBtn") << int(mrYes);
    // Esc picks the mildest answer on offer: mrNo for Yes and No, but mrCancel in the next row,
    // where Cancel is present too.
    QTest::newRow("Esc goes to No without Cancel") << unsigned(mbYes | mbNo) << QStringLiteral("Esc") << int(mrNo);
    QTest::newRow("Esc goes to Cancel") << unsigned(mbYes | mbNo | mbCancel) << QStringLiteral("Esc") << int(mrCancel);
    // The test passes mbOK as the default button for every row, but only this row has OK among its
    // buttons.
    QTest::newRow("Enter takes the default button") << unsigned(mbOK | mbCancel) << QStringLiteral("Enter") << int(mrOk);
    QTest::newRow("Retry") << unsigned(mbAbort | mbRetry | mbIgnore) << QStringLiteral("RetryBtn") << int(mrRetry);
}

void TestBalloonDialogs::messageButtonsAnswer()
{
    QFETCH(unsigned, buttons);
    QFETCH(QString, action);
    QFETCH(int, expected);
    TAssistantBalloon b;
    // Queued first, because ShowMsgDlg() below blocks until a button answers it.
    whenShown(&b, [&b, action] {
        if (action == QLatin1String("Esc"))
            QTest::keyClick(&b, Qt::Key_Escape);
        else if (action == QLatin1String("Enter"))
            QTest::keyClick(&b, Qt::Key_Return);
        else
            QTest::mouseClick(b.findChild<TkvButton *>(action), Qt::LeftButton);
    });
    QCOMPARE(b.ShowMsgDlg(QStringLiteral("Delete the project?"), QString(), mtConfirmation, buttons, 0, mbOK), expected);
    QVERIFY(!b.isVisible());
    // The balloon must also drop its modal state, not just hide, once it has been answered.
    QVERIFY(!b.Modal());
}

void TestBalloonDialogs::messageCheckBoxKeepsItsState()
{
    TAssistantBalloon b;
    TMsgDlgOptions options;
    options.CheckBox.Visible = true;
    options.CheckBox.Caption = QStringLiteral("Do not ask again");
    // The options have to be set before the balloon is shown, since the check box is part of what
    // it lays out.
    b.setMsgDlgOptions(options);
    whenShown(&b, [&b] {
        QVERIFY(!b.checkBox()->isHidden());
        // The box is ticked before OK is clicked, because OK ends the dialog.
        b.checkBox()->click();
        QTest::mouseClick(b.findChild<TkvButton *>(QStringLiteral("OKBtn")), Qt::LeftButton);
    });
    QCOMPARE(b.ShowMsgDlg(QStringLiteral("Done."), QString(), mtInformation, mbOK, 0, mbOK), int(mrOk));
    // The state is read back from the balloon's options, where a caller finds it after the dialog
    // has closed.
    QVERIFY(b.MsgDlgOptions().CheckBox.Checked());
}

void TestBalloonDialogs::inputQuery_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<bool>("accepted");
    // What the caller's string must hold afterwards, whether the dialog was accepted or not.
    QTest::addColumn<QString>("value");
    QTest::newRow("OK takes the text") << QStringLiteral("OKBtn") << true << QStringLiteral("Renamed");
    QTest::newRow("Enter takes the text") << QStringLiteral("Enter") << true << QStringLiteral("Renamed");
    QTest::newRow("Cancel keeps the value") << QStringLiteral("CancelBtn") << false << QStringLiteral("Old name");
    QTest::newRow("Esc keeps the value") << QStringLiteral("Esc") << false << QStringLiteral("Old name");
    QTest::newRow("an empty clipboard pastes nothing") << QStringLiteral("PasteEmpty") << true << QStringLiteral("Renamed");
}

void TestBalloonDialogs::inputQuery()
{
    QFETCH(QString, action);
    QFETCH(bool, accepted);
    QFETCH(QString, value);
    TAssistantBalloon b;
    whenShown(&b, [&b, action] {
        QPlainTextEdit *box = b.inputBox();
        // The old text comes up fully selected, so that typing replaces it.
        QCOMPARE(box->textCursor().selectedText(), QStringLiteral("Old name"));
        box->setPlainText(QStringLiteral("Renamed"));
        if (action == QLatin1String("PasteEmpty")) {
            // The object carries no formats at all, so the paste finds no text and must leave
            // "Renamed" as it is. The clipboard takes ownership of it.
            QApplication::clipboard()->setMimeData(new QMimeData);   // as the X clipboard with no owner
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            // A plain text edit would normally insert a line break on Enter. Here the key must
            // accept the dialog, and the check at the end of the test makes sure no break got into
            // the text.
            QTest::keyClick(box, Qt::Key_Return);
        } else if (action == QLatin1String("Enter"))
            QTest::keyClick(box, Qt::Key_Return);
        else if (action == QLatin1String("Esc"))
            QTest::keyClick(&b, Qt::Key_Escape);
        else
            QTest::mouseClick(b.findChild<TkvButton *>(action), Qt::LeftButton);
    });
    // The string goes in as the starting value and comes back changed only if the dialog is
    // accepted.
    QString text = QStringLiteral("Old name");
    QCOMPARE(b.InputQuery(QStringLiteral("Rename"), QStringLiteral("New name:"), text), accepted);
    QCOMPARE(text, value);
    QVERIFY(!b.inputBox()->toPlainText().contains(QLatin1Char('\n')));
}

void TestBalloonDialogs::tipsBrowse()
{
    TAssistantBalloon b;
    TTipsDlgOptions options;
    options.setTips({QStringLiteral("First tip"), QStringLiteral("Second tip"), QStringLiteral("Third tip")});
    QCOMPARE(options.TipIndex, 0);
    int changes = 0;
    // The handler is set before the options are handed over, so it also sees the change that comes
    // with the first tip.
    options.OnTipsTipChange = [&changes](TAssistantBalloon *) { ++changes; };
    b.setTipsDlgOptions(options);
    b.ShowTipsDlg();
    QVERIFY(waitShown(&b));
    TkvButton *next = b.tipsButton(tbNext), *back = b.tipsButton(tbBack);
    // The program's icon sits beside the first line, which is padded to start after it.
    QVERIFY(!b.iconLabel()->isHidden());
    QVERIFY(b.msgLabel()->text().startsWith(QLatin1Char(' ')));
    QVERIFY(b.msgLabel()->text().endsWith(QStringLiteral("First tip")));
    QVERIFY(!back->isEnabled());
    QVERIFY(next->isEnabled());
    // Two clicks go from tip 0 through 1 to 2, the last of three, where Next must switch off and
    // Back must be on.
    next->Click();
    next->Click();
    QVERIFY(b.msgLabel()->text().endsWith(QStringLiteral("Third tip")));
    QVERIFY(!next->isEnabled());
    QVERIFY(back->isEnabled());
    // Two clicks account for two changes, so the third must come from showing the first tip. More
    // calls than that are allowed.
    QVERIFY(changes >= 3);
    b.tipsButton(tbClose)->Click();
    QVERIFY(!b.isVisible());

    // An empty list shows an empty text with both buttons off.
    TAssistantBalloon empty;
    // No options are set here, so the tip list is empty and index 0 points at nothing.
    empty.ShowTipsDlg();
    QVERIFY(waitShown(&empty));
    QVERIFY(empty.msgLabel()->text().trimmed().isEmpty());
    QVERIFY(!empty.tipsButton(tbNext)->isEnabled());
    QVERIFY(!empty.tipsButton(tbBack)->isEnabled());
}

void TestBalloonDialogs::guidePagesThroughTopics()
{
    TAssistantBalloon b;
    TGuideDlgOptions options;
    options.Title = QStringLiteral("What would you like to do?");
    options.AcceptRequest = false;
    // Eighty topics are meant to overflow one page. The ids start at 100, so they cannot be
    // mistaken for the indexes 0 to 79.
    for (int i = 0; i < 80; ++i)
        options.Topics.AddID(QStringLiteral("Topic %1").arg(i), 100 + i);
    b.setGuideDlgOptions(options);
    b.ShowGuideDlg();
    QVERIFY(waitShown(&b));
    TkvButton *more = b.guideButton(gbNextPage), *previous = b.guideButton(gbBackPage);
    // The topics do not fit in three fifths of the screen.
    QVERIFY(!more->isHidden());
    QVERIFY(previous->isHidden());
    // The topics are limited to three fifths of the screen height, and 60 pixels are allowed on
    // top of that.
    QVERIFY(b.height() <= b.screen()->size().height() * 3 / 5 + 60);
    // How many topics fit depends on screen and font, so the page size is counted from the buttons
    // that are not hidden.
    const int firstPage = int(std::count_if(b.guideTopicButtons().cbegin(), b.guideTopicButtons().cend(),
                                            [](TkvButton *l) { return !l->isHidden(); }));
    QVERIFY(firstPage > 0 && firstPage < 80);
    more->Click();
    QVERIFY(!previous->isHidden());
    // The second page must start right where the first ended, with none skipped or repeated: if 20
    // topics fit, they were 0 to 19 and the next caption is "Topic 20". The button list is fetched
    // again after each page change.
    QCOMPARE(b.guideTopicButtons().first()->caption(), QStringLiteral("Topic %1").arg(firstPage));
    previous->Click();
    QVERIFY(previous->isHidden());
    QCOMPARE(b.guideTopicButtons().first()->caption(), QStringLiteral("Topic 0"));
}

void TestBalloonDialogs::topicClickEndsModalGuide()
{
    TAssistantBalloon b;
    THintDlgOptions options;
    options.Description = QStringLiteral("Pick one");
    // The header cannot be picked but still takes index 0, which moves the two topics to 1 and 2.
    options.Topics.AddStyle(QStringLiteral("Header"), tsHeader);
    options.Topics.AddID(QStringLiteral("With an id"), 42);
    options.Topics.Add(QStringLiteral("Without id"));
    b.setHintDlgOptions(options);
    whenShown(&b, [&b] {
        QVERIFY(!b.hintTopicButtons().at(0)->isEnabled());   // a header is no topic
        QTest::mouseClick(b.hintTopicButtons().at(1), Qt::LeftButton);
    });
    // A topic with an id answers with that id, not with its index 1.
    QCOMPARE(b.ShowHintDlgModal(), 42);

    // The same balloon is shown a second time without setting the options again, so they must
    // outlast the first run.
    whenShown(&b, [&b] { QTest::mouseClick(b.hintTopicButtons().at(2), Qt::LeftButton); });
    QCOMPARE(b.ShowHintDlgModal(), 2);   // its index
}

void TestBalloonDialogs::emptyGuideIsNotShown()
{
    TAssistantBalloon b;
    TGuideDlgOptions options;
    options.AcceptRequest = false;
    options.VisibleButtons = 0;
    b.setGuideDlgOptions(options);
    // With no topics, no request and no buttons there is nothing to show or click. The modal call
    // must return 0 at once, as waiting would never end.
    QCOMPARE(b.ShowGuideDlgModal(), 0);
    QVERIFY(!b.Visible());
}

void TestBalloonDialogs::customPanelIsShownInside()
{
    TAssistantBalloon b;
    // The panel is never passed to ShowCustomDlg(). Being a child of the balloon is what lets the
    // balloon find it, and also what frees it.
    auto *panel = new QFrame(&b);
    panel->resize(150, 60);
    auto *edit = new QLineEdit(panel);
    edit->move(5, 5);
    b.ShowCustomDlg();
    QVERIFY(waitShown(&b));
    // The content area takes the panel's own size, and the panel is then laid exactly over it.
    QCOMPARE(b.clientPanel()->size(), QSize(150, 60));
    QCOMPARE(panel->geometry(), b.clientPanel()->geometry());
}

QTEST_MAIN(TestBalloonDialogs)
#include "tst_balloondialogs.moc"
