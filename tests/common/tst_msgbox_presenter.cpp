/*
 * Drives TaskDialogMessageBoxPresenter through real dialogs and checks which buttons appear, where
 * the focus lies, what number comes back and how the box looks. A dialog test first hands
 * onTaskDialog() a handler and then calls present(), whose result depends on how that handler ends
 * the dialog: by a key, a click or close(). The handler therefore has to be registered before
 * present() and has to end the dialog. What it observes goes into local variables captured by
 * reference, to be compared after present() has returned. mappings() opens no dialog and tests the
 * translation functions directly.
 */
#include "common/klaCoreMsgTaskDlg.h"
#include "tests/support/Palettes.h"
#include "tests/support/Screenshots.h"

#include "tests/common/taskdialog/TaskDlgTestDriver.h"

#include "common/taskdialog/KW.Dialogs.Ctrls.h"

#include <QDir>
#include <QMap>
#include <QPushButton>
#include <QtTest>

namespace {

// A copy of what the dialog showed, taken while it was open, so that the checks can run after
// present() without touching the dialog's widgets.
struct Seen
{
    QStringList buttons;     // visible push buttons from the left, with their captions
    QString focused;         // caption of the button with the keyboard focus
    QString caption;
};

Seen look(TKWCustomDialogTemplate *dialog)
{
    Seen s;
    // findChildren() follows the object tree, not the screen, so the buttons are sorted by their x
    // position. The position is mapped to the window because buttons with different parents have x
    // values that can't be compared directly.
    QList<QPushButton *> buttons = dialog->findChildren<QPushButton *>();
    std::sort(buttons.begin(), buttons.end(),
              [](QPushButton *a, QPushButton *b) { return a->mapTo(a->window(), QPoint()).x() < b->mapTo(b->window(), QPoint()).x(); });
    for (QPushButton *b : buttons) {
        // Hidden buttons stay in the object tree and have to be left out here.
        if (b->isHidden())
            continue;
        s.buttons << b->text();
        // Asks the dialog for its own focus child, which is set even when the window is not the
        // active one.
        if (dialog->focusWidget() == b)
            s.focused = b->text();
    }
    s.caption = dialog->windowTitle();
    return s;
}

// Builds the Message kind with fixed texts, so that a test varies just the button set and the
// default result. The footer keeps its initial value.
MessageBoxRequest messageRequest(TMsgDlgButtons buttons, int defaultResult)
{
    MessageBoxRequest r;
    r.kind = MessageBoxRequest::Message;
    r.caption = QStringLiteral("Quillmark");
    r.title = QStringLiteral("Delete the project?");
    r.text = QStringLiteral("All its tasks and periods are deleted too.");
    r.dlgType = mtConfirmation;
    r.buttons = buttons;
    r.defaultResult = defaultResult;
    return r;
}

} // namespace

class MsgBoxPresenterTest : public QObject
{
    Q_OBJECT
private slots:
    void buttonSetsAndDefaults_data();
    void buttonSetsAndDefaults();
    void mappings();
    void escapeAndCloseGiveCancel_data();
    void escapeAndCloseGiveCancel();
    void copyButtonGivesHundred();
    void screenshots();
    void readableUnderLightAndDarkPalettes_data();
    void readableUnderLightAndDarkPalettes();
};

void MsgBoxPresenterTest::buttonSetsAndDefaults_data()
{
    QTest::addColumn<unsigned>("buttons");
    QTest::addColumn<int>("defaultResult");
    QTest::addColumn<QStringList>("expectedButtons");
    QTest::addColumn<QString>("expectedFocus");   // where Enter goes
    QTest::addColumn<QString>("press");   // caption to click; empty: Enter on the focused button
    QTest::addColumn<int>("expectedResult");

    // Expected at the left of every button set below, before the answer buttons.
    const QString copy = QStringLiteral("&Co&py to Clipboard");
    QTest::newRow("Yes No, default Yes, Enter") << unsigned(mbYes | mbNo) << 6 << QStringList{copy, "&Yes", "&No"}
                                                << "&Yes" << "" << 6;
    QTest::newRow("Yes No, default No, Enter") << unsigned(mbYes | mbNo) << 7
                                               << QStringList{copy, "&Yes", "&No"} << "&No" << "" << 7;
    QTest::newRow("Yes No, default Yes, press No") << unsigned(mbYes | mbNo) << 6
                                                   << QStringList{copy, "&Yes", "&No"} << "&Yes" << "&No" << 7;
    // YesToAll has no button of its own, and its default value 14 maps to OK, which is not in this
    // box. The focus then falls on Yes, the first answer button.
    QTest::newRow("Yes No YesToAll, default 14") << unsigned(mbYes | mbNo | mbYesToAll) << int(mrYesToAll)
                                                 << QStringList{copy, "&Yes", "&No"} << "&Yes" << "&Yes" << 6;
    QTest::newRow("OK Cancel, default Cancel") << unsigned(mbOK | mbCancel) << 2
                                               << QStringList{copy, "OK", "Cancel"} << "Cancel" << "" << 2;
    // A default of 0 stands for OK, whose result is 1.
    QTest::newRow("OK Cancel, default 0 is OK") << unsigned(mbOK | mbCancel) << 0
                                                << QStringList{copy, "OK", "Cancel"} << "OK" << "OK" << 1;
    // 0x106 & 0xFF is 6, the value of Yes; the higher bits must not disturb the choice.
    QTest::newRow("low byte only: 0x106 is Yes") << unsigned(mbYes | mbNo | mbCancel) << 0x106
                                                 << QStringList{copy, "&Yes", "&No", "Cancel"} << "&Yes" << "&Yes"
                                                 << 6;
    // mbRetry adds no button, so the default finds nothing to focus and OK takes its place. Enter
    // then returns 1, not the Retry value.
    QTest::newRow("Retry default never shown") << unsigned(mbOK | mbRetry) << int(mrRetry)
                                               << QStringList{copy, "OK"} << "OK" << "" << 1;
    // None of these flags yields a button. The copy button is left alone in the box, gets the
    // focus, and Enter on it returns 100.
    QTest::newRow("Abort Retry Ignore show nothing") << unsigned(mbAbort | mbRetry | mbIgnore | mbHelp | mbClose)
                                                     << 1 << QStringList{copy} << copy << "" << 100;
}

void MsgBoxPresenterTest::buttonSetsAndDefaults()
{
    QFETCH(unsigned, buttons);
    QFETCH(int, defaultResult);
    QFETCH(QString, press);
    Seen seen;
    onTaskDialog([&](TKWCustomDialogTemplate *dialog) {
        seen = look(dialog);
        // Enter goes to whichever button has the focus, so these rows also prove that the default
        // button is the one that answers.
        if (press.isEmpty()) {
            typeKey(dialog, Qt::Key_Return);
            return;
        }
        // Captions are compared in full, ampersands included, so the press column must spell them
        // as the button does.
        for (QPushButton *b : dialog->findChildren<QPushButton *>())
            if (b->text() == press)
                b->click();
    });
    TaskDialogMessageBoxPresenter presenter;
    const int result = presenter.present(messageRequest(buttons, defaultResult));
    // QTEST compares with the column of the given name in the current row, which is why the
    // expected values are not fetched above.
    QTEST(seen.buttons, "expectedButtons");
    QTEST(seen.focused, "expectedFocus");
    QCOMPARE(seen.caption, QStringLiteral("Quillmark"));
    QTEST(result, "expectedResult");
}

void MsgBoxPresenterTest::mappings()
{
    QVERIFY(MsgDlgCommonButtons(mbYes | mbNo | mbOK | mbCancel) ==
            (TTaskDialogCommonButtons{tcbYes, tcbNo, tcbOk, tcbCancel}));
    // The remaining flags give an empty set, even mbClose, although the default value 8 below does
    // map to tcbClose.
    QVERIFY(MsgDlgCommonButtons(mbAbort | mbRetry | mbIgnore | mbAll | mbNoToAll | mbYesToAll | mbHelp | mbClose)
                .empty());
    // Values without a button of their own, such as 3, 5 and 14, fall back to OK. 0x207 keeps its
    // low byte 7 and gives No. Retry and Close can come out as defaults although no flag puts them
    // in the box; the presenter has to cope with that, as the Retry row above shows.
    const std::pair<int, TTaskDialogCommonButton> defaults[] = {
        {0, tcbOk}, {1, tcbOk}, {2, tcbCancel}, {3, tcbOk}, {4, tcbRetry}, {5, tcbOk}, {6, tcbYes},
        {7, tcbNo}, {8, tcbClose}, {14, tcbOk}, {0x207, tcbNo}};
    for (const auto &[value, button] : defaults)
        QCOMPARE(MsgDlgDefaultButton(value), button);
    QCOMPARE(MsgDlgMainIcon(mtWarning), tdiWarning);
    QCOMPARE(MsgDlgMainIcon(mtError), tdiError);
    QCOMPARE(MsgDlgMainIcon(mtInformation), tdiInformation);
    QCOMPARE(MsgDlgMainIcon(mtConfirmation), tdiQuestion);
    // A custom type has no icon of its own here and shares the information icon.
    QCOMPARE(MsgDlgMainIcon(mtCustom), tdiInformation);
}

void MsgBoxPresenterTest::escapeAndCloseGiveCancel_data()
{
    // The kind travels through the table as an int and is cast back in the test.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("escape");   // else the close box (Alt+F4)
    QTest::newRow("info, Esc") << int(MessageBoxRequest::Info) << true;
    QTest::newRow("confirm, Alt+F4") << int(MessageBoxRequest::Confirm) << false;
    // The box has no Cancel button, yet leaving it this way must still return 2, so callers can
    // tell it from Yes (6) and No (7).
    QTest::newRow("Yes No without Cancel, Esc") << int(MessageBoxRequest::Message) << true;
    QTest::newRow("Yes No without Cancel, close box") << int(MessageBoxRequest::Message) << false;
}

void MsgBoxPresenterTest::escapeAndCloseGiveCancel()
{
    QFETCH(int, kind);
    QFETCH(bool, escape);
    // The default is Yes, so a result of 2 can't come from the default button having been pressed
    // by mistake.
    MessageBoxRequest r = messageRequest(mbYes | mbNo, 6);
    r.kind = MessageBoxRequest::Kind(kind);
    onTaskDialog([escape](TKWCustomDialogTemplate *dialog) {
        if (escape)
            typeKey(dialog, Qt::Key_Escape);
        else
            dialog->close();
    });
    TaskDialogMessageBoxPresenter presenter;
    QCOMPARE(presenter.present(r), 2);
}

void MsgBoxPresenterTest::copyButtonGivesHundred()
{
    onTaskDialog([](TKWCustomDialogTemplate *dialog) {
        // The button is found by its object name, which has to stay in step with the dialog; the
        // result expected below is MsgDlgCopyResult.
        dialog->findChild<QPushButton *>(QStringLiteral("CustomButton100"))->click();
    });
    MessageBoxRequest r;
    r.kind = MessageBoxRequest::Info;
    r.title = QStringLiteral("Saved");
    TaskDialogMessageBoxPresenter presenter;
    QCOMPARE(presenter.present(r), MsgDlgCopyResult);
}

// Grabs the three kinds of box to PNG files for a look by eye, and checks that nothing sticks out.
void MsgBoxPresenterTest::screenshots()
{
    MessageBoxRequest info;
    info.kind = MessageBoxRequest::Info;
    info.caption = QStringLiteral("Quillmark");
    info.title = QStringLiteral("Backup finished");
    // The explicit line break and the long path without spaces put the width of the box to the
    // test.
    info.text = QStringLiteral("The data file was saved to\r\n/home/anna/Documents/Quillmark/Backup/qmz 2026-12-17.zip");
    info.footer = QString();

    MessageBoxRequest question = messageRequest(mbYes | mbNo, mrYes);

    MessageBoxRequest confirm;
    confirm.kind = MessageBoxRequest::Confirm;
    confirm.caption = QStringLiteral("Quillmark");
    confirm.title = QStringLiteral("Restore the backup?");
    confirm.text = QStringLiteral("The current data file is replaced by the backup of 17.12.2026 06:15. "
                                  "Changes made since then are lost.");
    confirm.footer = QStringLiteral("The replaced file is kept as qmz.bak in the data folder.");

    const std::pair<const char *, MessageBoxRequest> boxes[] = {
        {"information.png", info}, {"question.png", question}, {"confirmation.png", confirm}};
    for (const auto &[file, request] : boxes) {
        // An empty path means that no picture is wanted; the layout check below runs all the same.
        const QString path = ScreenshotPath(QString::fromLatin1(file));
        QRect client;
        QList<QRect> children;
        onTaskDialog([&](TKWCustomDialogTemplate *dialog) {
            if (!path.isEmpty())
                QVERIFY(dialog->grab().save(path));
            // Child positions are mapped into the dialog's coordinates, where its rect() starts at
            // 0,0, so nested widgets can be compared with it directly.
            client = dialog->rect();
            for (QWidget *w : dialog->findChildren<QWidget *>())
                if (w->isVisible())
                    children << QRect(w->mapTo(dialog, QPoint()), w->size());
            // Closing gives 2 for all three kinds, which the comparison after present() relies on.
            dialog->close();
        });
        TaskDialogMessageBoxPresenter presenter;
        QCOMPARE(presenter.present(request), 2);
        // One pixel is tolerated at the left and right, none at the top and bottom. In a client
        // area 400 wide, a child may cover x from -1 to 400.
        for (const QRect &r : std::as_const(children))
            QVERIFY2(client.adjusted(-1, 0, 1, 0).contains(r), qPrintable(QStringLiteral("%1 sticks out").arg(file)));
    }
}

namespace {
// The largest difference in lightness between a label's pixels and the dialog's background.
int strongestContrast(const QImage &image, const QRect &area, const QColor &background)
{
    // An empty area leaves the result at 0. The area must lie inside the image, which the caller
    // ensures by intersecting the two.
    int best = 0;
    // bottom() and right() name the last row and column inside the rectangle, hence <= in both
    // loops.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            best = std::max(best, std::abs(image.pixelColor(x, y).lightness() - background.lightness()));
    return best;
}
} // namespace

// Text, main instruction and footer take their colours from the palette: readable under light and dark.
void MsgBoxPresenterTest::readableUnderLightAndDarkPalettes_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void MsgBoxPresenterTest::readableUnderLightAndDarkPalettes()
{
    QFETCH(bool, dark);
    // Set up before present() and kept until the end of the test, so that the dialog is built and
    // painted under the chosen palette.
    PaletteScope palette(dark);
    MessageBoxRequest confirm;
    confirm.kind = MessageBoxRequest::Confirm;
    confirm.caption = QStringLiteral("Quillmark");
    confirm.title = QStringLiteral("Restore the backup?");
    confirm.text = QStringLiteral("The current data file is replaced by the backup. Changes made since then are lost.");
    confirm.footer = QStringLiteral("The replaced file is kept as qmz.bak in the data folder.");
    // Filled in the handler but judged after present(), where a failing check leaves the test
    // function itself and not just the handler.
    QMap<QString, int> contrast;
    QColor background;
    onTaskDialog([&](TKWCustomDialogTemplate *dialog) {
        const QImage image = dialog->grab().toImage();
        const QString path = ScreenshotPath(dark ? QStringLiteral("message-dark.png") : QStringLiteral("message-light.png"));
        if (!path.isEmpty())
            QVERIFY(image.save(path));
        // A pixel near the corner stands for the dialog's background, on the assumption that no
        // text or control covers it.
        background = image.pixelColor(2, 2);
        for (const char *name : {"KWTaskDialogMainInstructionLabel", "Content", "FooterText"}) {
            auto *label = dialog->findChild<QWidget *>(QLatin1String(name));
            // The label's own top left pixel is the reference, because a label may lie on an area
            // coloured differently from the dialog's corner.
            const QColor behind = image.pixelColor(label->mapTo(dialog, QPoint(0, 0)) + QPoint(0, 0));
            contrast[QLatin1String(name)] =
                strongestContrast(image, QRect(label->mapTo(dialog, QPoint()), label->size()).intersected(image.rect()), behind);
        }
        dialog->close();
    });
    TaskDialogMessageBoxPresenter presenter;
    presenter.present(confirm);
    QCOMPARE(KWIsDark(background), dark);
    // Lightness runs from 0 to 255. Grey text of 128 on white differs by 127 and passes; 140 on
    // white differs by 115 and fails.
    for (auto it = contrast.cbegin(); it != contrast.cend(); ++it)
        QVERIFY2(it.value() >= 120, qPrintable(QStringLiteral("%1: %2").arg(it.key()).arg(it.value())));
}

QTEST_MAIN(MsgBoxPresenterTest)
#include "tst_msgbox_presenter.moc"
