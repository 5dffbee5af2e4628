/*
 * Checks what the message box functions hand to the presenter and what they make of its answer. A
 * scripted presenter, created at the start of a test before the first box, records each request
 * and returns the queued answers, so no test waits for a user. The cases cover line breaks,
 * captions, buttons and defaults, the copy answer that brings the box back, escaping, and the
 * state in which boxes are suppressed. The application title and the closing flag outlive a test:
 * init() sets the title anew, while the test that sets the flag clears it itself.
 */
#include "common/klaVer.h"
#include "common/klaCoreMsgDX.h"
#include "tests/support/ScriptedMessageBox.h"
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

class TestKlaCoreMsgDX : public QObject
{
    Q_OBJECT
private slots:
    // Needed before each test because breakRuleAndCaption() leaves another title behind.
    void init() { SetApplicationTitle("Quillmark"); }
    void breakRuleAndCaption();
    void messageDlgButtonsAndDefault_data();
    void messageDlgButtonsAndDefault();
    void copyButtonCopiesAndShowsAgain();
    void confirmAndInfoShapes();
    void escapeMessageText();
    void showingAndClosingDown();
};

// Only the exact lower-case "<br>" turns into CR LF, in title, text and footer alike. "<BR>" and
// "<br/>" pass through untouched.
void TestKlaCoreMsgDX::breakRuleAndCaption()
{
    ScriptedMessageBoxPresenter boxes;
    TaskInfoBox("a<br>b", "one<br>two<BR>three<br/>", "f<br>", 0);
    const MessageBoxRequest &r = boxes.last();
    QCOMPARE(r.kind, MessageBoxRequest::Info);
    QCOMPARE(r.title, QString("a\r\nb"));
    QCOMPARE(r.text, QString("one\r\ntwo<BR>three<br/>"));
    QCOMPARE(r.footer, QString("f\r\n"));
    QCOMPARE(r.caption, QString("Quillmark"));

    SetApplicationTitle("Other title");   // read anew for every box
    TaskConfirmBox("t", "x", "");
    QCOMPARE(boxes.last().caption, QString("Other title"));
}

// The first two columns are what the caller passes, the last two what the presenter must receive.
void TestKlaCoreMsgDX::messageDlgButtonsAndDefault_data()
{
    QTest::addColumn<uint>("buttons");
    QTest::addColumn<int>("defaultResult");
    QTest::addColumn<uint>("shown");
    QTest::addColumn<int>("defaultShown");
    QTest::newRow("yes no, default yes") << uint(mbYes | mbNo) << 6 << uint(mbYes | mbNo) << 6;
    // A button outside the supported set loses its bit, and a default naming it falls back to
    // mrOk, even though no OK button is shown.
    QTest::newRow("yes-to-all dropped") << uint(mbYes | mbNo | mbYesToAll) << int(mrYesToAll)
                                        << uint(mbYes | mbNo) << int(mrOk);
    QTest::newRow("none of the four") << uint(mbAbort | mbRetry | mbHelp) << 0 << 0u << int(mrOk);
    // The 0x100 bit is cut off and mrCancel is left.
    QTest::newRow("only low byte") << uint(mbOK | mbCancel) << (0x100 | mrCancel)
                                   << uint(mbOK | mbCancel) << int(mrCancel);
    QTest::newRow("zero means OK") << uint(mbOK) << 0 << uint(mbOK) << int(mrOk);
    QTest::newRow("retry kept though never shown") << uint(mbOK) << int(mrRetry) << uint(mbOK)
                                                   << int(mrRetry);
    QTest::newRow("close kept") << uint(mbOK) << int(mrClose) << uint(mbOK) << int(mrClose);
    QTest::newRow("no") << uint(mbYes | mbNo | mbCancel) << int(mrNo) << uint(mbYes | mbNo | mbCancel)
                        << int(mrNo);
}

void TestKlaCoreMsgDX::messageDlgButtonsAndDefault()
{
    QFETCH(uint, buttons);
    QFETCH(int, defaultResult);
    QFETCH(uint, shown);
    QFETCH(int, defaultShown);
    ScriptedMessageBoxPresenter boxes;
    // The same 7 is queued for rows whose default is 6 or OK, so the returned value must come from
    // the presenter and not from the default.
    boxes.queueAnswer(7);
    QCOMPARE(TaskMessageDlg("T", "x", mtWarning, buttons, 0, defaultResult), 7);
    QCOMPARE(boxes.last().kind, MessageBoxRequest::Message);
    QCOMPARE(boxes.last().buttons, shown);
    QCOMPARE(boxes.last().defaultResult, defaultShown);
    QCOMPARE(boxes.last().footer, QString());
}

void TestKlaCoreMsgDX::copyButtonCopiesAndShowsAgain()
{
    QClipboard *clip = QGuiApplication::clipboard();
    ScriptedMessageBoxPresenter boxes;
    // 100 is the answer of the copy button. It fills the clipboard and shows the box again, so two
    // copies and a final 6 make three requests, and only the 6 reaches the caller.
    boxes.queueAnswer(100);
    boxes.queueAnswer(100);
    boxes.queueAnswer(6);
    QCOMPARE(TaskMessageDlg("Title", "first<br>second", mtConfirmation, mbYes | mbNo, 0, 6), 6);
    QCOMPARE(boxes.count(), 3);
    // The repeated boxes must match the first: the text is not converted or changed a second time.
    for (const MessageBoxRequest &r : boxes.requests()) {
        QCOMPARE(r.text, QString("first\r\nsecond"));
        QCOMPARE(r.dlgType, mtConfirmation);
    }
    if (clip)   // the message dialog has no footer: the copied text ends with the line feed
        QCOMPARE(clip->text(), QString("Title\nfirst\r\nsecond\n"));

    // Drops the three recorded requests, so the count below starts from zero.
    boxes.clear();
    boxes.queueAnswer(100);
    boxes.queueAnswer(2);
    QCOMPARE(TaskConfirmBox("A", "b", "c<br>d"), 2);
    QCOMPARE(boxes.count(), 2);
    // Title, text and footer are joined by a lone LF, while a break inside one of them stays CR
    // LF, as in "c\r\nd".
    if (clip)
        QCOMPARE(clip->text(), QString("A\nb\nc\r\nd"));
}

void TestKlaCoreMsgDX::confirmAndInfoShapes()
{
    ScriptedMessageBoxPresenter boxes;
    QCOMPARE(TaskConfirmBox("t", "x", "f"), 1);   // Enter on the default OK
    QCOMPARE(boxes.last().kind, MessageBoxRequest::Confirm);
    QCOMPARE(boxes.last().buttons, uint(mbOK | mbCancel));
    QCOMPARE(boxes.last().defaultResult, int(mrOk));
    QCOMPARE(boxes.last().dlgType, mtInformation);

    TaskInfoBox("t", "x", "f");
    QCOMPARE(boxes.last().buttons, uint(mbOK));
    QCOMPARE(boxes.last().footer, QString("f"));

    // mtCustom reaches the presenter as mtInformation.
    TaskMessageDlg("t", "x", mtCustom, mbOK, 0, 1);
    QCOMPARE(boxes.last().dlgType, mtInformation);
}

void TestKlaCoreMsgDX::escapeMessageText()
{
    // The ampersand has to be replaced before the angle brackets. Otherwise the "&lt;" made from
    // "<" would itself become "&amp;lt;".
    QCOMPARE(EscapeMessageText("a < b & c > d"), QString("a &lt; b &amp; c &gt; d"));
    QCOMPARE(EscapeMessageText("x<br>y"), QString("x&lt;br&gt;y"));
    ScriptedMessageBoxPresenter boxes;
    // Outside text is escaped before it is joined to the message, so a "<br>" in a file name no
    // longer matches the break rule.
    TaskInfoBox("", "File " + EscapeMessageText("<br>.qmz"), "");
    QCOMPARE(boxes.last().text, QString("File &lt;br&gt;.qmz"));   // not a line break
    // A lone LF becomes the CR LF that the box breaks at; CR LF and CR stay as they are.
    QCOMPARE(EscapeMessageText("one\ntwo\r\nthree\rfour\n"), QString("one\r\ntwo\r\nthree\rfour\r\n"));
    // Each LF gets its own CR, also when another LF stands right before it.
    QCOMPARE(EscapeMessageText("\n\n"), QString("\r\n\r\n"));
}

void TestKlaCoreMsgDX::showingAndClosingDown()
{
    ScriptedMessageBoxPresenter boxes;
    bool showingInside = false;
    // The callback runs while the box counts as open, the only moment at which MessageBoxShowing()
    // can be seen to be true.
    boxes.setWhileShowing([&](const MessageBoxRequest &) { showingInside = MessageBoxShowing(); });
    TaskInfoBox("t", "x", "f");
    QVERIFY(showingInside);
    QVERIFY(!MessageBoxShowing());

    // While the program ends nothing is shown; each box answers as Esc would.
    SetMessageBoxesClosing(true);
    // Cleared so that the zero count further down covers just the calls made while closing.
    boxes.clear();
    TaskInfoBox("t", "x", "f");
    QCOMPARE(TaskConfirmBox("t", "x", "f"), int(mrCancel));
    // Without a Cancel button the answer is No, although the default is Yes. With one, as in the
    // next call, it is Cancel, and a box with OK alone also gives Cancel.
    QCOMPARE(TaskMessageDlg("t", "x", mtConfirmation, mbYes | mbNo, 0, mrYes), int(mrNo));
    QCOMPARE(TaskMessageDlg("t", "x", mtConfirmation, mbYes | mbNo | mbCancel, 0, mrYes), int(mrCancel));
    QCOMPARE(TaskMessageDlg("t", "x", mtWarning, mbOK, 0, mrOk), int(mrCancel));
    QCOMPARE(boxes.count(), 0);
    // The flag would otherwise go on suppressing boxes. The call after it shows that they appear
    // again and that the default OK is returned.
    SetMessageBoxesClosing(false);
    QCOMPARE(TaskConfirmBox("t", "x", "f"), int(mrOk));
    QCOMPARE(boxes.count(), 1);
}

// The plain presenter, driven by a timer so that it never blocks.
QTEST_MAIN(TestKlaCoreMsgDX)
#include "tst_klaCoreMsgDX.moc"
