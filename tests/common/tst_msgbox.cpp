// The three message boxes end to end, through the task dialog that the program shows them with.
#include "common/klaVer.h"
#include "common/taskdialog/KW.Dialogs.Ctrls.h"
#include "common/klaCoreMsgDX.h"

#include "tests/common/taskdialog/TaskDlgTestDriver.h"

#include <QClipboard>
#include <QPushButton>
#include <QtTest>

namespace {

// Returns the caption with its markup, as the label was given it. The name must belong to a label
// in this dialog, since the result of the search is used directly.
QString labelCaption(TKWCustomDialogTemplate *dialog, const char *name)
{
    return dialog->findChild<TKWTaskHTMLLabel *>(QLatin1String(name))->Caption();
}

// The comparison includes the ampersands, because text() returns them as they were set. Hidden
// buttons are left out.
int copyButtons(TKWCustomDialogTemplate *dialog)
{
    int n = 0;
    for (QPushButton *b : dialog->findChildren<QPushButton *>())
        if (b->isVisible() && b->text() == QLatin1String("&Co&py to Clipboard"))
            ++n;
    return n;
}

void click(TKWCustomDialogTemplate *dialog, const char *name)
{
    dialog->findChild<QPushButton *>(QLatin1String(name))->click();
}

} // namespace

// Each test hands onTaskDialog a handler before it opens a box, because the call that shows the
// box does not return until the box is closed. Results are collected in local variables and
// compared afterwards.
class MsgBoxTest : public QObject
{
    Q_OBJECT
private slots:
    void init() { SetApplicationTitle(QStringLiteral("Quillmark")); }
    void copyLoopPutsTheTextsOnTheClipboard();
    void confirmBoxResults_data();
    void confirmBoxResults();
    void messageDialogNeverReturnsHundred();
    void outsideTextShowsAsWritten();
    void emptyTitleShowsNoInstruction();
};

void MsgBoxTest::copyLoopPutsTheTextsOnTheClipboard()
{
    QStringList shown;
    QList<int> copyButtonCounts;
    QStringList clipboards;
    // A named std::function lets the handler register itself again for the next showing. It is
    // captured by reference, so it must outlive the call that shows the boxes.
    std::function<void(TKWCustomDialogTemplate *)> step = [&](TKWCustomDialogTemplate *dialog) {
        shown << dialog->windowTitle() + "|" + labelCaption(dialog, "KWTaskDialogMainInstructionLabel") + "|" +
                     labelCaption(dialog, "Content");
        copyButtonCounts << copyButtons(dialog);
        // Nothing has been copied at the first showing. The second and third each read what the
        // click before them put there, giving two texts for three showings.
        if (shown.size() > 1)
            clipboards << QApplication::clipboard()->text();
        if (shown.size() < 3) {
            onTaskDialog(step);   // the box comes back after each copy
            click(dialog, "CustomButton100");
        } else {
            click(dialog, "btnNo");
        }
    };
    onTaskDialog(step);
    // The default is mrYes, so mrNo can only come from the button pressed at the third showing.
    QCOMPARE(TaskMessageDlg("Title", "first<br>second<BR>third", mtConfirmation, mbYes | mbNo, 0, mrYes), int(mrNo));
    QCOMPARE(shown.size(), 3);
    for (const QString &s : std::as_const(shown))
        QCOMPARE(s, QStringLiteral("Quillmark|Title|first<br>second<BR>third"));
    QCOMPARE(copyButtonCounts, (QList<int>{1, 1, 1}));
    // The message dialog has no footer, so the text ends in the line feed.
    const QString expected = QStringLiteral("Title\nfirst\r\nsecond<BR>third\n");
    // Title and content are joined by a line feed. The lower-case br tag becomes a carriage return
    // and line feed, while the upper-case one is copied as it stands.
    QCOMPARE(clipboards, (QStringList{expected, expected}));
}

void MsgBoxTest::confirmBoxResults_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("expected");
    QTest::newRow("OK") << "btnOk" << 1;
    QTest::newRow("Cancel") << "btnCancel" << 2;
    QTest::newRow("Enter on the default") << "enter" << 1;
    // Esc and closing the window both give 2, the same result as the Cancel button.
    QTest::newRow("Esc") << "escape" << 2;
    QTest::newRow("Alt+F4") << "close" << 2;
}

void MsgBoxTest::confirmBoxResults()
{
    QFETCH(QString, action);
    QString footer;
    // The last branch takes the action as the object name of a button. The footer is read first,
    // while the dialog is still open.
    onTaskDialog([&](TKWCustomDialogTemplate *dialog) {
        footer = labelCaption(dialog, "FooterText");
        if (action == "enter")
            typeKey(dialog, Qt::Key_Return);
        else if (action == "escape")
            typeKey(dialog, Qt::Key_Escape);
        else if (action == "close")
            dialog->close();
        else
            click(dialog, qPrintable(action));
    });
    // QTEST compares with the column named here, so expected needs no QFETCH of its own.
    QTEST(TaskConfirmBox("Restore?", "The data file is replaced.", "Kept as<br>qmz.bak"), "expected");
    QCOMPARE(footer, QStringLiteral("Kept as<br>qmz.bak"));
}

void MsgBoxTest::messageDialogNeverReturnsHundred()
{
    // Only the copy button is shown; it loops, and the close box ends the box with 2.
    int showings = 0;
    std::function<void(TKWCustomDialogTemplate *)> step = [&](TKWCustomDialogTemplate *dialog) {
        ++showings;
        QCOMPARE(copyButtons(dialog), 1);
        // Counts hidden buttons too, so Abort, Retry and Ignore were not even created although all
        // three were asked for.
        QCOMPARE(dialog->findChildren<QPushButton *>().size(), 1);
        if (showings == 1) {
            onTaskDialog(step);
            click(dialog, "CustomButton100");
        } else {
            dialog->close();
        }
    };
    onTaskDialog(step);
    // The copy button's 100 is used up by the loop, and the default mrRetry is not returned
    // either: closing the second showing gives mrCancel.
    QCOMPARE(TaskMessageDlg("t", "x", mtWarning, mbAbort | mbRetry | mbIgnore, 0, mrRetry), int(mrCancel));
    QCOMPARE(showings, 2);
}

void MsgBoxTest::outsideTextShowsAsWritten()
{
    QString plain;
    onTaskDialog([&](TKWCustomDialogTemplate *dialog) {
        plain = dialog->findChild<TKWTaskHTMLLabel *>("Content")->PlainText();
        dialog->close();
    });
    // Just the file name is escaped. The label reads its text as markup, so a bare < or & in the
    // name could be taken for part of it.
    TaskInfoBox("Saved", "File " + EscapeMessageText("a < b & c.qmz") + " was saved.", "");
    QCOMPARE(plain, QStringLiteral("File a < b & c.qmz was saved."));
}

void MsgBoxTest::emptyTitleShowsNoInstruction()
{
    // Starts at -1 so that a handler that never ran cannot pass for a height of 0.
    int instructionHeight = -1;
    QPoint contentPos;
    onTaskDialog([&](TKWCustomDialogTemplate *dialog) {
        instructionHeight = dialog->findChild<TKWTaskHTMLLabel *>("KWTaskDialogMainInstructionLabel")->height();
        contentPos = dialog->findChild<TKWTaskHTMLLabel *>("Content")->pos();
        dialog->close();
    });
    TaskInfoBox("", "Only the text", "");
    QCOMPARE(instructionHeight, 0);
    // The x position is 52: the icon's 32 pixels with 10 on either side.
    QCOMPARE(contentPos, QPoint(10 + 32 + 10, 13));   // beside the icon, at the top
}

QTEST_MAIN(MsgBoxTest)
#include "tst_msgbox.moc"
