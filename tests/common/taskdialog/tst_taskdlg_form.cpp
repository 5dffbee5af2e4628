/*
 * Builds the task dialog form from a TKWTaskDialogConfig and checks its real widgets: geometry,
 * captions, focus, clipboard text and notifications. Most tests go through laidOut(), look
 * controls up by object name and then act on the form with clicks, keys or SendTaskMessage. Where
 * notifications matter, a Recorder is installed as the config's callback; it must outlive the
 * form, because the callback points back to it. Tests of the complete run call
 * RunTaskDialogEmulation instead, and those that need an answer register it with onTaskDialog
 * first, since the run returns only once it has a result.
 */
#include "common/taskdialog/KW.Dialogs.Ctrls.h"
#include "common/taskdialog/KW.Dialogs.Template.h"

#include "tests/common/taskdialog/TaskDlgTestDriver.h"

#include <QCheckBox>
#include <QLabel>
#include <QClipboard>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace KWTaskDlg;

namespace {

// Records the notifications a form sends and answers them from a small script.
struct Recorder
{
    // Code and wParam in order of arrival. Tests clear it after the layout when they want to see
    // just what a later step sends.
    QList<QPair<unsigned, qintptr>> seen;
    QStringList urls;
    qintptr buttonAnswer = 0;   // 1 keeps the dialog open
    // Read at each TDN_TIMER; 1 makes the form start its tick count again.
    qintptr timerAnswer = 0;

    // The lambda captures this, so the recorder must stay at its address and alive while a form
    // holds the callback. It reads the answers at call time, so a test can change buttonAnswer
    // between two clicks on the same form.
    TKWTaskDialogCallback callback()
    {
        return [this](TKWCustomDialogTemplate *, unsigned code, qintptr wParam, const QString &url) -> qintptr {
            // Recorded before the answer is chosen, so a click that the script refuses still
            // appears in seen.
            seen.append({code, wParam});
            if (code == TDN_HYPERLINK_CLICKED)
                urls << url;
            if (code == TDN_BUTTON_CLICKED)
                return buttonAnswer;
            if (code == TDN_TIMER)
                return timerAnswer;
            return 0;
        };
    }
    // Drops the wParam values so that a test can compare the bare order of notifications.
    QList<unsigned> codes() const
    {
        QList<unsigned> c;
        for (const auto &s : seen)
            c << s.first;
        return c;
    }
};

// Starting point for the tests: one OK button, no icon, no footer, no custom buttons and no
// callback. Without an icon the text column starts at x = 20, a number that several tests rely on.
TKWTaskDialogConfig baseConfig()
{
    TKWTaskDialogConfig c;
    c.dwFlags = TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION;
    c.pszWindowTitle = QStringLiteral("Quillmark");
    c.pszMainInstruction = QStringLiteral("Title");
    c.pszContent = QStringLiteral("Content");
    c.dwCommonButtons = TDCBF_OK_BUTTON;
    c.nDefaultButton = IDOK;
    return c;
}

// SetConfig has to come before DoLayout, which places what the config describes. The form is not
// shown here, so tests on it ask isHidden() of a control: isVisible() would be false for every
// child of a form that is not on screen.
std::unique_ptr<TKWCustomDialogTemplate> laidOut(const TKWTaskDialogConfig &config)
{
    auto form = std::make_unique<TKWCustomDialogTemplate>();
    form->SetConfig(config);
    form->DoLayout();
    return form;
}

// A missing control ends the whole test program through qFatal. QVERIFY is no choice here, because
// on failure it returns without a value, which a function returning a pointer can't do.
template <class T>
T *child(QWidget *form, const QString &name)
{
    T *w = form->findChild<T *>(name);
    if (!w)
        qFatal("no control %s", qPrintable(name));
    return w;
}

// Gives object names in screen order, whatever order the buttons were created in. Hidden buttons
// are left out, which matters after a navigation, when the buttons of the earlier page still
// exist.
QStringList visibleButtonsFromLeft(QWidget *form)
{
    QList<QPushButton *> buttons;
    for (QPushButton *b : form->findChildren<QPushButton *>())
        if (!b->isHidden())
            buttons << b;
    // x() is relative to the parent widget, so the order is meaningful because the buttons
    // compared sit in the same strip.
    std::sort(buttons.begin(), buttons.end(), [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
    QStringList names;
    for (QPushButton *b : buttons)
        names << b->objectName();
    return names;
}

} // namespace

// Qt Test runs the private slots as tests and uses a slot ending in _data to fill the table for
// the slot of the same name. The class has no fields, so a test gets nothing from the one before
// it except what lives outside, such as the clipboard.
class TaskDlgFormTest : public QObject
{
    Q_OBJECT
private slots:
    void commonButtons_data();
    void commonButtons();
    void defaultMarking_data();
    void defaultMarking();
    void onlyCustomButtonShowsNoOk();
    void informationBoxLayoutAndCopy();
    void noIconNoInstructionStartsTopLeft();
    void radioButtonsAndTheirHeights();
    void commandLinksSplitCaptionAndNote();
    void escapeAndCloseAnswerCancel_data();
    void escapeAndCloseAnswerCancel();
    void callbackCanKeepTheDialogOpen();
    void liveTextUpdates();
    void footerTextOfADialogWithoutFooter();
    void expanderShowsTextWithoutNotification();
    void expandedInformationInFooterArea();
    void navigationFreesEarlierPagesLate();
    void messagesToControls();
    void iconsAndTheirUpdates();
    void timerNotification();
    void notificationOrder();
    void failureReportsItsCause();
};

void TaskDlgFormTest::commonButtons_data()
{
    QTest::addColumn<unsigned>("buttons");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("captions");
    // Zero flags give an OK button as long as the config has no custom buttons either;
    // onlyCustomButtonShowsNoOk covers the other case.
    QTest::newRow("none becomes OK") << 0u << QStringList{"btnOk"} << QStringList{"OK"};
    QTest::newRow("Yes No") << (TDCBF_YES_BUTTON | TDCBF_NO_BUTTON) << QStringList{"btnYes", "btnNo"}
                            << QStringList{"&Yes", "&No"};
    // 63 is binary 111111, so six flags are set at once. The expected list also fixes the order of
    // the strip from left to right.
    QTest::newRow("all six") << 63u
                             << QStringList{"btnOk", "btnYes", "btnNo", "btnCancel", "btnRetry", "btnClose"}
                             << QStringList{"OK", "&Yes", "&No", "Cancel", "&Retry", "&Close"};
}

void TaskDlgFormTest::commonButtons()
{
    QFETCH(unsigned, buttons);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, captions);
    TKWTaskDialogConfig c = baseConfig();
    c.dwCommonButtons = buttons;
    auto form = laidOut(c);
    QCOMPARE(visibleButtonsFromLeft(form.get()), expected);
    for (int i = 0; i < expected.size(); ++i) {
        auto *b = child<QPushButton>(form.get(), expected[i]);
        QCOMPARE(b->text(), captions[i]);
        // Common buttons have a fixed size whatever their caption; custom buttons, in contrast,
        // grow with their text.
        QCOMPARE(b->size(), QSize(68, 23));
    }
    // The rightmost button ends 12 pixels before the client edge.
    auto *last = child<QPushButton>(form.get(), expected.last());
    // With a client width of 370, a single button starts at 290 and ends at 290 + 68 = 358, which
    // is 370 - 12. When more buttons widen the form, the same distance must hold for the new
    // width.
    QCOMPARE(last->x() + last->width(), form->width() - 12);
}

void TaskDlgFormTest::defaultMarking_data()
{
    QTest::addColumn<int>("defaultId");
    QTest::addColumn<QString>("expectedDefault");
    QTest::addColumn<QString>("expectedFocus");
    QTest::newRow("No") << IDNO << "btnNo" << "btnNo";
    QTest::newRow("Cancel") << IDCANCEL << "btnCancel" << "btnCancel";
    // IDOK matches no button on this form, so nothing is marked as default. The focus still needs
    // a place and goes to btnYes, the first common button, not to the custom button on its left.
    QTest::newRow("OK, not shown") << IDOK << "" << "btnYes";
    QTest::newRow("custom") << 100 << "CustomButton100" << "CustomButton100";
}

void TaskDlgFormTest::defaultMarking()
{
    QFETCH(int, defaultId);
    TKWTaskDialogConfig c = baseConfig();
    c.dwCommonButtons = TDCBF_YES_BUTTON | TDCBF_NO_BUTTON | TDCBF_CANCEL_BUTTON;
    c.pButtons = {{100, "&Co&py to Clipboard"}};
    c.nDefaultButton = defaultId;
    auto form = laidOut(c);
    // Joins the names of all default buttons, so two marked buttons give a combined name and fail
    // the comparison, just as none gives an empty string.
    QString marked;
    for (QPushButton *b : form->findChildren<QPushButton *>())
        if (b->isDefault())
            marked += b->objectName();
    QTEST(marked, "expectedDefault");
    // focusWidget() reports the child that was given the focus inside the form, even while the
    // form is not shown.
    QTEST(form->focusWidget()->objectName(), "expectedFocus");
}

void TaskDlgFormTest::onlyCustomButtonShowsNoOk()
{
    TKWTaskDialogConfig c = baseConfig();
    // No common flags together with a custom button: the fallback to OK must stay away, or the
    // user would see a button that the config did not ask for.
    c.dwCommonButtons = 0;
    c.pButtons = {{100, "Go"}};
    auto form = laidOut(c);
    QCOMPARE(visibleButtonsFromLeft(form.get()), QStringList{"CustomButton100"});
}

void TaskDlgFormTest::informationBoxLayoutAndCopy()
{
    TKWTaskDialogConfig c = baseConfig();
    c.pszMainInstruction = QStringLiteral("Saved");
    c.pszContent = QStringLiteral("One\r\nTwo");
    c.pszFooter = QStringLiteral("Foot");
    c.pButtons = {{100, "&Co&py to Clipboard"}};
    // The flag makes the form take its main icon from hMainIcon; iconsAndTheirUpdates covers the
    // way through pszMainIcon.
    c.dwFlags |= TDF_USE_HICON_MAIN;
    c.hMainIcon = TKWCustomTaskDialog::LoadIcon(tdiInformation, false);
    auto form = laidOut(c);
    QCOMPARE(visibleButtonsFromLeft(form.get()), (QStringList{"CustomButton100", "btnOk"}));
    auto *copy = child<QPushButton>(form.get(), "CustomButton100");
    auto *ok = child<QPushButton>(form.get(), "btnOk");
    QVERIFY(copy->width() >= 68);
    // The text is measured with its ampersands, and 32 pixels are added. A text of 50 gives 82,
    // while a text of 10 would give 42 and is raised to the minimum of 68.
    QCOMPARE(copy->width(), std::max(68, form->fontMetrics().horizontalAdvance("&Co&py to Clipboard") + 32));
    QCOMPARE(copy->x() + copy->width() + 6, ok->x());

    // With the icon the text column starts at 52; the content follows the instruction by 16.
    auto *instruction = child<TKWTaskHTMLLabel>(form.get(), "KWTaskDialogMainInstructionLabel");
    auto *content = child<TKWTaskHTMLLabel>(form.get(), "Content");
    // The icon starts at 10 and is 32 wide, which moves the left margin to 42; the text begins 10
    // further on, at 52.
    QCOMPARE(instruction->pos(), QPoint(52, 10));
    QCOMPARE(content->pos(), QPoint(52, 10 + instruction->height() + 16));
    QCOMPARE(content->Caption(), QStringLiteral("One<br>Two"));
    auto *footer = child<TKWTaskPanel>(form.get(), "FooterPanel");
    // The footer is the lowest part here, and the form ends one pixel below it.
    QCOMPARE(footer->y() + footer->height() + 1, form->height());

    form->show();
    // Emptied first, so that text left by an earlier copy can't make the comparison pass.
    QApplication::clipboard()->clear();
    // The key goes to the focused button, not to the form, so this also checks that the shortcut
    // works while a child has the focus.
    QTest::keyClick(form->focusWidget(), Qt::Key_C, Qt::ControlModifier);
    const QString rule(27, QLatin1Char('-'));
    // The content is copied in its stored form, with the markup break, while button captions lose
    // their ampersands and are joined by a space. The block between buttons and footer is empty
    // but keeps its rules.
    QCOMPARE(QApplication::clipboard()->text(),
             QStringList({rule, "Quillmark", rule, "Saved", rule, "One<br>Two", rule, "Copy to Clipboard OK",
                          rule, "", rule, "Foot", rule})
                 .join("\r\n"));
    // Ctrl+Shift+C is not the copy key.
    QApplication::clipboard()->clear();
    QTest::keyClick(form->focusWidget(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(QApplication::clipboard()->text().isEmpty());
    // Ctrl+Insert is the second copy key. The clipboard is still empty from the step before, so
    // the text found next must come from this key.
    QTest::keyClick(form->focusWidget(), Qt::Key_Insert, Qt::ControlModifier);
    QVERIFY(QApplication::clipboard()->text().startsWith(rule + "\r\nQuillmark"));
}

void TaskDlgFormTest::noIconNoInstructionStartsTopLeft()
{
    TKWTaskDialogConfig c = baseConfig();
    c.pszMainInstruction.clear();
    auto form = laidOut(c);
    QVERIFY(child<QLabel>(form.get(), "MainIcon")->isHidden());
    auto *content = child<TKWTaskHTMLLabel>(form.get(), "Content");
    QCOMPARE(content->pos(), QPoint(20, 10));
    // The text starts at 20 and leaves 10 free on the right: 370 - 20 - 10 = 340.
    QCOMPARE(content->width(), 370 - 30);
    // An empty instruction keeps its label but takes no height, and the gap of 16 below it goes
    // too; otherwise the content could not start at y = 10.
    QCOMPARE(child<TKWTaskHTMLLabel>(form.get(), "KWTaskDialogMainInstructionLabel")->height(), 0);
    // The caption falls back to the program's file name.
    c.pszWindowTitle.clear();
    // The assignment destroys the previous form with its children, so pointers such as content are
    // dead from here on and must be looked up again before use.
    form = laidOut(c);
    QCOMPARE(form->windowTitle(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());
}

void TaskDlgFormTest::radioButtonsAndTheirHeights()
{
    TKWTaskDialogConfig c = baseConfig();
    // The height depends on the number of characters: one line plus one for each full 70. The 5
    // characters of the first caption give 1 line, 70 give 2 and 140 give 3.
    c.pRadioButtons = {{200, "Short"}, {201, QString(70, 'x')}, {202, QString(140, 'y')}};
    c.nDefaultRadioButton = 201;
    auto form = laidOut(c);
    auto *r0 = child<QRadioButton>(form.get(), "RadioButton200");
    auto *r1 = child<QRadioButton>(form.get(), "RadioButton201");
    auto *r2 = child<QRadioButton>(form.get(), "RadioButton202");
    const int one = r0->height();
    QCOMPARE(r1->height(), 2 * one);
    QCOMPARE(r2->height(), 3 * one);
    QCOMPARE(r1->y(), r0->y() + one + 5);
    QVERIFY(r1->isChecked());
    QCOMPARE(form->CheckedRadioId(), 201);
    QCOMPARE(r0->x(), 28);   // no icon: left margin 10 + 18

    // nDefaultRadioButton is still 201 here, so this shows that the flag wins over it.
    // CheckedRadioId() reports 0 when no radio button is checked.
    c.dwFlags |= TDF_NO_DEFAULT_RADIO_BUTTON;
    form = laidOut(c);
    QCOMPARE(form->CheckedRadioId(), 0);
    c.dwFlags &= ~TDF_NO_DEFAULT_RADIO_BUTTON;
    c.nDefaultRadioButton = 999;   // no such radio: the first one
    form = laidOut(c);
    QCOMPARE(form->CheckedRadioId(), 200);
}

void TaskDlgFormTest::commandLinksSplitCaptionAndNote()
{
    Recorder rec;   // outlives the forms, which notify it when destroyed
    TKWTaskDialogConfig c = baseConfig();
    c.dwFlags |= TDF_USE_COMMAND_LINKS;
    c.dwCommonButtons = TDCBF_CANCEL_BUTTON;
    // The three captions cover a break by LF, a break by CR LF and no break at all. The part
    // before the first break character becomes the caption and the rest the note.
    c.pButtons = {{100, "Open\nthe last file"}, {101, "New\r\nan empty file"}, {102, "Demo"}};
    c.nDefaultButton = 101;
    auto form = laidOut(c);
    auto *l0 = child<TKWCommandLinkButton>(form.get(), "CommandLink100");
    auto *l1 = child<TKWCommandLinkButton>(form.get(), "CommandLink101");
    auto *l2 = child<TKWCommandLinkButton>(form.get(), "CommandLink102");
    QCOMPARE(l0->Caption(), QStringLiteral("Open"));
    QCOMPARE(l0->Note(), QStringLiteral("the last file"));
    QCOMPARE(l1->Caption(), QStringLiteral("New"));
    QCOMPARE(l1->Note(), QStringLiteral("\nan empty file"));   // split at the CR, the LF stays with the note
    // Without a break the whole text is the caption and the note stays empty.
    QCOMPARE(l2->Note(), QString());
    QVERIFY(l0->ShowIcon());
    QVERIFY(l1->IsDefault());
    // Links are stacked without a gap, in the order of pButtons.
    QCOMPARE(l1->y(), l0->y() + l0->height());
    QCOMPARE(l0->x(), 20);
    // Links are not in the strip; the strip keeps Cancel.
    QCOMPARE(visibleButtonsFromLeft(form.get()), QStringList{"btnCancel"});

    c.pfCallback = rec.callback();
    // The first flag is taken out, not just joined by the second, so this also shows that the
    // no-icon flag alone is enough to turn custom buttons into links.
    c.dwFlags = (c.dwFlags & ~TDF_USE_COMMAND_LINKS) | TDF_USE_COMMAND_LINKS_NO_ICON;
    form = laidOut(c);
    QVERIFY(!child<TKWCommandLinkButton>(form.get(), "CommandLink100")->ShowIcon());
    // A click on a link must take the same path as a push button: it notifies the callback and
    // then stores the id as the result.
    child<TKWCommandLinkButton>(form.get(), "CommandLink102")->click();
    QCOMPARE(form->ResultButton(), 102);
    QVERIFY(rec.seen.contains(qMakePair(unsigned(TDN_BUTTON_CLICKED), qintptr(102))));
}

void TaskDlgFormTest::escapeAndCloseAnswerCancel_data()
{
    QTest::addColumn<bool>("escape");
    QTest::addColumn<unsigned>("flags");
    QTest::newRow("Esc") << true << (TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION);
    // Esc answers Cancel even without TDF_ALLOW_DIALOG_CANCELLATION. The dialog of this test has
    // just Yes and No, so no row depends on a Cancel button being there.
    QTest::newRow("Esc, cancellation not allowed") << true << TDF_ENABLE_HYPERLINKS;
    QTest::newRow("close box") << false << (TDF_ENABLE_HYPERLINKS | TDF_ALLOW_DIALOG_CANCELLATION);
}

void TaskDlgFormTest::escapeAndCloseAnswerCancel()
{
    QFETCH(bool, escape);
    QFETCH(unsigned, flags);
    Recorder rec;
    TKWTaskDialogConfig c = baseConfig();
    c.dwFlags = flags;
    c.dwCommonButtons = TDCBF_YES_BUTTON | TDCBF_NO_BUTTON;
    c.pfCallback = rec.callback();
    // The start values differ from the expected ones, so each comparison below proves that the run
    // wrote its out value: -1 becomes 0 for the radio button, and true becomes false for the
    // verification.
    int button = -1, radio = -1;
    bool verification = true;
    // Must be registered before the run starts, since RunTaskDialogEmulation does not return until
    // the dialog has been answered.
    onTaskDialog([escape](TKWCustomDialogTemplate *dialog) {
        if (escape)
            typeKey(dialog, Qt::Key_Escape);
        else
            dialog->close();
    });
    QCOMPARE(RunTaskDialogEmulation(c, &button, &radio, {}, &verification, nullptr), S_OK);
    QCOMPARE(button, IDCANCEL);
    QCOMPARE(radio, 0);
    QVERIFY(!verification);
    // Esc and the close box are reported to the callback as a click on IDCANCEL, so a callback can
    // refuse them like any other button.
    QVERIFY(rec.seen.contains(qMakePair(unsigned(TDN_BUTTON_CLICKED), qintptr(IDCANCEL))));
}

void TaskDlgFormTest::callbackCanKeepTheDialogOpen()
{
    Recorder rec;
    rec.buttonAnswer = 1;
    TKWTaskDialogConfig c = baseConfig();
    c.pfCallback = rec.callback();
    auto form = laidOut(c);
    form->show();
    // The callback answers 1, so the click is reported but the form stays open.
    child<QPushButton>(form.get(), "btnOk")->click();
    QVERIFY(form->isVisible());
    // Closing the window asks the callback too, and the same answer holds it back.
    form->close();
    QVERIFY(form->isVisible());
    rec.buttonAnswer = 0;
    form->close();
    QVERIFY(!form->isVisible());
    // The result comes from the close that was accepted, not from the earlier click on OK that was
    // refused.
    QCOMPARE(form->result(), IDCANCEL);
}

void TaskDlgFormTest::liveTextUpdates()
{
    TKWTaskDialogConfig c = baseConfig();
    auto form = laidOut(c);
    auto *content = child<TKWTaskHTMLLabel>(form.get(), "Content");
    auto *panel = child<TKWTaskPanel>(form.get(), "ButtonPanel");
    const int panelTop = panel->y();
    // Mixes CR LF with a lone CR: both become one markup break, as they do for text that comes in
    // through the config.
    form->SendTaskMessage(TDM_SET_ELEMENT_TEXT, TDE_CONTENT,
                          QStringLiteral("First line\r\nsecond line\rthird line"));
    QCOMPARE(content->Caption(), QStringLiteral("First line<br>second line<br>third line"));
    QVERIFY(panel->y() > panelTop);   // placed again below the taller content
    // The form height must follow the panel down; otherwise the taller content would push the
    // buttons out of the client area.
    QCOMPARE(form->height(), panel->y() + panel->height() + 1);

    // Here just the new caption is checked, not whether the form is laid out again.
    form->SendTaskMessage(TDM_UPDATE_ELEMENT_TEXT, TDE_MAIN_INSTRUCTION, QStringLiteral("New title"));
    QCOMPARE(child<TKWTaskHTMLLabel>(form.get(), "KWTaskDialogMainInstructionLabel")->Caption(),
             QStringLiteral("New title"));
}

void TaskDlgFormTest::footerTextOfADialogWithoutFooter()
{
    auto form = laidOut(baseConfig());
    const int height = form->height();
    // The text is stored in the label, but a form configured without a footer keeps the footer
    // panel hidden and its height unchanged.
    form->SendTaskMessage(TDM_SET_ELEMENT_TEXT, TDE_FOOTER, QStringLiteral("Late footer"));
    QCOMPARE(child<TKWTaskHTMLLabel>(form.get(), "FooterText")->Caption(), QStringLiteral("Late footer"));
    QVERIFY(child<TKWTaskPanel>(form.get(), "FooterPanel")->isHidden());
    QCOMPARE(form->height(), height);
}

void TaskDlgFormTest::expanderShowsTextWithoutNotification()
{
    Recorder rec;
    TKWTaskDialogConfig c = baseConfig();
    c.pszExpandedInformation = QStringLiteral("Details here");
    c.pfCallback = rec.callback();
    auto form = laidOut(c);
    auto *expander = child<TKWCollapseButton>(form.get(), "Collapse");
    auto *text = child<TKWTaskHTMLLabel>(form.get(), "ExpandText");
    auto *panel = child<TKWTaskPanel>(form.get(), "ButtonPanel");
    QVERIFY(!expander->isHidden());
    // The config gives no control texts, so the built-in captions for the closed and the open
    // state are used.
    QCOMPARE(expander->Caption(), QStringLiteral("See details"));
    QCOMPARE(expander->x(), 10);
    QVERIFY(text->isHidden());
    const int panelTop = panel->y();
    // Drops what the layout sent, so that the check for an empty list at the end speaks of the
    // expander clicks alone.
    rec.seen.clear();

    expander->Click();
    QVERIFY(!text->isHidden());
    QCOMPARE(expander->Caption(), QStringLiteral("Hide details"));
    // QRect::bottom() is the last pixel row inside the label, so 1 is added to reach its lower
    // edge; 13 is the gap below it.
    QCOMPARE(text->y(), child<TKWTaskHTMLLabel>(form.get(), "Content")->geometry().bottom() + 1 + 13);
    QCOMPARE(panel->y(), text->y() + text->height() + 13);
    QVERIFY(panel->y() > panelTop);

    expander->Click();
    QVERIFY(text->isHidden());
    // Closing must bring the panel back to the exact old position, with no gap left over from the
    // hidden text.
    QCOMPARE(panel->y(), panelTop);
    QVERIFY(rec.seen.isEmpty());
}

void TaskDlgFormTest::expandedInformationInFooterArea()
{
    TKWTaskDialogConfig c = baseConfig();
    c.pszExpandedInformation = QStringLiteral("Details");
    c.pszExpandedControlText = QStringLiteral("Less");
    c.pszCollapsedControlText = QStringLiteral("More");
    c.pszFooter = QStringLiteral("Foot");
    // Opens the expander from the start and moves its text out of the text column into a panel of
    // its own below the footer.
    c.dwFlags |= TDF_EXPAND_FOOTER_AREA | TDF_EXPANDED_BY_DEFAULT;
    auto form = laidOut(c);
    auto *area = child<TKWTaskPanel>(form.get(), "ExpandedInfo");
    auto *footer = child<TKWTaskPanel>(form.get(), "FooterPanel");
    auto *expander = child<TKWCollapseButton>(form.get(), "Collapse");
    QVERIFY(expander->Checked());
    QCOMPARE(expander->Caption(), QStringLiteral("Less"));
    QVERIFY(!area->isHidden());
    QCOMPARE(area->y(), footer->y() + footer->height());
    QCOMPARE(form->height(), area->y() + area->height() + 1);
    auto *text = child<TKWTaskHTMLLabel>(form.get(), "ExpandText");
    // The text label has to be a child of the area, which is also why its x of 10 is counted from
    // the area's edge and not from the form's.
    QCOMPARE(text->parentWidget(), area);
    QCOMPARE(text->x(), 10);

    expander->Click();
    QCOMPARE(expander->Caption(), QStringLiteral("More"));
    QVERIFY(area->isHidden());
    // With the area hidden, the footer is the lowest part again and decides the form height.
    QCOMPARE(form->height(), footer->y() + footer->height() + 1);
}

void TaskDlgFormTest::navigationFreesEarlierPagesLate()
{
    Recorder rec;
    TKWTaskDialogConfig first = baseConfig();
    first.pButtons = {{100, "First"}};
    first.pfCallback = rec.callback();
    auto form = laidOut(first);
    // A QPointer turns null when its widget is destroyed. This lets the test tell a button that is
    // merely hidden from one that has been freed.
    QPointer<QPushButton> firstButton = child<QPushButton>(form.get(), "CustomButton100");
    QPointer<QPushButton> firstOk = child<QPushButton>(form.get(), "btnOk");

    TKWTaskDialogConfig second = baseConfig();
    second.pButtons = {{101, "Second"}};
    second.pszContent = QStringLiteral("Page two");
    second.pfCallback = rec.callback();
    rec.seen.clear();
    // The message carries a pointer to the new config, so second must be alive during the call.
    form->SendTaskMessage(TDM_NAVIGATE_PAGE, 0, QVariant::fromValue(&second));
    // The controls of the page just left are hidden but not yet freed; they live until the next
    // navigation.
    QVERIFY(firstButton && firstButton->isHidden());
    QVERIFY(firstOk && firstOk->isHidden());
    QCOMPARE(visibleButtonsFromLeft(form.get()), (QStringList{"CustomButton101", "btnOk"}));
    QCOMPARE(child<TKWTaskHTMLLabel>(form.get(), "Content")->Caption(), QStringLiteral("Page two"));
    // Navigation announces the new page in the same order as a first layout and then adds
    // TDN_NAVIGATED. TDN_DESTROYED must not appear, because the form itself lives on.
    QCOMPARE(rec.codes(), (QList<unsigned>{TDN_DIALOG_CONSTRUCTED, TDN_CREATED, TDN_NAVIGATED}));

    TKWTaskDialogConfig third = baseConfig();
    third.pfCallback = rec.callback();
    form->SendTaskMessage(TDM_NAVIGATE_PAGE, 0, QVariant::fromValue(&third));
    // The second navigation frees the controls that the first one had hidden.
    QVERIFY(!firstButton);
    QVERIFY(!firstOk);
    QCOMPARE(visibleButtonsFromLeft(form.get()), QStringList{"btnOk"});
}

void TaskDlgFormTest::messagesToControls()
{
    TKWTaskDialogConfig c = baseConfig();
    Recorder rec;
    c.pfCallback = rec.callback();
    c.pButtons = {{100, "Custom"}};
    c.pRadioButtons = {{200, "A"}, {201, "B"}};
    c.pszVerificationText = QStringLiteral("Do not ask again");
    c.dwFlags |= TDF_SHOW_PROGRESS_BAR;
    auto form = laidOut(c);

    // The first argument is the button id and the second the new state, with 0 for disabled.
    // Custom and common buttons share this message and one range of ids.
    form->SendTaskMessage(TDM_ENABLE_BUTTON, 100, 0);
    QVERIFY(!child<QPushButton>(form.get(), "CustomButton100")->isEnabled());
    form->SendTaskMessage(TDM_ENABLE_BUTTON, IDOK, 0);
    QVERIFY(!child<QPushButton>(form.get(), "btnOk")->isEnabled());
    form->SendTaskMessage(TDM_ENABLE_RADIO_BUTTON, 201, 0);
    QVERIFY(!child<QRadioButton>(form.get(), "RadioButton201")->isEnabled());

    rec.seen.clear();
    form->SendTaskMessage(TDM_CLICK_RADIO_BUTTON, 200, 0);
    QCOMPARE(form->CheckedRadioId(), 200);
    form->SendTaskMessage(TDM_CLICK_VERIFICATION, 0, 0);   // toggles whatever wParam says
    QVERIFY(form->VerificationChecked());
    // Clicks made by message notify the callback just like clicks by the user. The 1 of the second
    // entry is the new state of the check box.
    QCOMPARE(rec.seen, (QList<QPair<unsigned, qintptr>>{{TDN_RADIO_BUTTON_CLICKED, 200},
                                                       {TDN_VERIFICATION_CLICKED, 1}}));

    auto *bar = child<TKWProgressBar>(form.get(), "ProgressBar");
    QVERIFY(!bar->isHidden());
    // Minimum and maximum travel in one number, with the minimum in the lower 16 bits: 10 | (50 <<
    // 16) is 3276810 and must come out as 10 and 50.
    form->SendTaskMessage(TDM_SET_PROGRESS_BAR_RANGE, 0, 10 | (50 << 16));
    form->SendTaskMessage(TDM_SET_PROGRESS_BAR_POS, 30, 0);
    QCOMPARE(bar->minimum(), 10);
    QCOMPARE(bar->maximum(), 50);
    QCOMPARE(bar->value(), 30);

    form->SendTaskMessage(TDM_SET_BUTTON_ELEVATION_REQUIRED_STATE, 100, 1);
    QVERIFY(!child<QPushButton>(form.get(), "CustomButton100")->icon().isNull());

    form->show();
    form->SendTaskMessage(TDM_CLICK_BUTTON, IDOK, 0);   // disabled: nothing happens
    QVERIFY(form->isVisible());
    // Button 100 was disabled at the start of the test; without this message the click below would
    // be ignored like the one on OK.
    form->SendTaskMessage(TDM_ENABLE_BUTTON, 100, 1);
    form->SendTaskMessage(TDM_CLICK_BUTTON, 100, 0);
    QVERIFY(!form->isVisible());
    QCOMPARE(form->ResultButton(), 100);
}

void TaskDlgFormTest::iconsAndTheirUpdates()
{
    TKWTaskDialogConfig c = baseConfig();
    c.pszMainIcon = TD_WARNING_ICON;   // a system icon number, not a picture
    auto form = laidOut(c);
    auto *icon = child<QLabel>(form.get(), "MainIcon");
    auto *content = child<TKWTaskHTMLLabel>(form.get(), "Content");
    QVERIFY(!icon->isHidden());
    QCOMPARE(icon->size(), QSize(32, 32));
    QCOMPARE(content->x(), 52);

    // A number that stands for no known icon is treated as no icon at all, so the text column goes
    // back to 20.
    c.pszMainIcon = 12345;
    form = laidOut(c);
    icon = child<QLabel>(form.get(), "MainIcon");
    content = child<TKWTaskHTMLLabel>(form.get(), "Content");
    QVERIFY(icon->isHidden());
    QCOMPARE(content->x(), 20);

    // An icon sent to the running dialog shows and moves the text column.
    c.dwFlags |= TDF_USE_HICON_MAIN | TDF_USE_HICON_FOOTER;
    // The footer needs a text, since the panel that holds the footer icon stays hidden without
    // one.
    c.pszFooter = QStringLiteral("Foot");
    form = laidOut(c);
    content = child<TKWTaskHTMLLabel>(form.get(), "Content");
    // The first argument picks the icon, 0 for the main one and 1 for the footer. The form is laid
    // out again in place, so content stays a valid pointer.
    form->SendTaskMessage(TDM_UPDATE_ICON, 0, QVariant::fromValue(TKWCustomTaskDialog::LoadIcon(tdiError, false)));
    QVERIFY(!child<QLabel>(form.get(), "MainIcon")->isHidden());
    QCOMPARE(content->x(), 52);
    auto *footerText = child<TKWTaskHTMLLabel>(form.get(), "FooterText");
    QCOMPARE(footerText->x(), 10);
    form->SendTaskMessage(TDM_UPDATE_ICON, 1, QVariant::fromValue(TKWCustomTaskDialog::LoadIcon(tdiWarning, true)));
    QCOMPARE(child<QLabel>(form.get(), "FooterIcon")->size(), QSize(16, 16));
    // The footer icon starts at 10 and is 16 wide, and another 10 follow before the text: 10 + 16
    // + 10 = 36.
    QCOMPARE(footerText->x(), 16 + 20);
}

void TaskDlgFormTest::timerNotification()
{
    Recorder rec;
    rec.timerAnswer = 1;
    TKWTaskDialogConfig c = baseConfig();
    c.dwFlags |= TDF_CALLBACK_TIMER;
    c.pfCallback = rec.callback();
    auto form = laidOut(c);
    // laidOut() does not show the form, so the test starts the count itself.
    form->StartTimerCount();
    // Runs the event loop while it waits, which the timer needs to fire, and fails if two ticks
    // have not come within two seconds.
    QTRY_VERIFY_WITH_TIMEOUT(rec.codes().count(TDN_TIMER) >= 2, 2000);
    // Each answer of 1 restarts the count, so no tick reports more than a few intervals.
    for (const auto &s : std::as_const(rec.seen))
        if (s.first == TDN_TIMER)
            QVERIFY(s.second < 1000);
}

void TaskDlgFormTest::notificationOrder()
{
    Recorder rec;
    TKWTaskDialogConfig c = baseConfig();
    c.pfCallback = rec.callback();
    int button = 0, radio = 0;
    bool verification = false;
    onTaskDialog([](TKWCustomDialogTemplate *dialog) {
        dialog->findChild<QPushButton *>("btnOk")->click();
    });
    QCOMPARE(RunTaskDialogEmulation(c, &button, &radio, {}, &verification, nullptr), S_OK);
    QCOMPARE(button, IDOK);
    // The exact list also shows that nothing else is sent in between. TDN_DESTROYED is in it
    // because the form is gone before the run returns.
    QCOMPARE(rec.codes(), (QList<unsigned>{TDN_DIALOG_CONSTRUCTED, TDN_CREATED, TDN_BUTTON_CLICKED, TDN_DESTROYED}));
}

void TaskDlgFormTest::failureReportsItsCause()
{
    TKWTaskDialogConfig c = baseConfig();
    // Throws at the first notification, before the dialog waits for an answer, so no onTaskDialog
    // script is needed here.
    c.pfCallback = [](TKWCustomDialogTemplate *, unsigned code, qintptr, const QString &) -> qintptr {
        if (code == TDN_DIALOG_CONSTRUCTED)
            throw std::runtime_error("icon library missing");
        return 0;
    };
    int button = -1, radio = -1;
    bool verification = true;
    QString failure;
    // The exception must not leave the run: it becomes E_FAIL, and its text goes to the last
    // argument. The other tests pass nullptr there, so the cause is optional.
    QCOMPARE(RunTaskDialogEmulation(c, &button, &radio, {}, &verification, &failure), E_FAIL);
    QCOMPARE(failure, QStringLiteral("icon library missing"));
    QCOMPARE(button, -1);   // out values stay unset
    QCOMPARE(radio, -1);
    QVERIFY(verification);
}

// Creates a QApplication, which the widgets and the clipboard need.
QTEST_MAIN(TaskDlgFormTest)
#include "tst_taskdlg_form.moc"
