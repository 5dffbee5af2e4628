/*
 * Checks the placement arithmetic of the task dialog with plain numbers, without creating a
 * widget. The tests fill an input struct or pass sizes, call one function of the placement
 * namespace and compare the returned coordinates with values worked out by hand. Horizontal
 * placement covers the button row, the text columns and the footer text, mostly from a client
 * width of 370; vertical placement carries a running y from the main instruction down to the
 * client height. The last tests cover the text helpers for line breaks and for the copied text.
 */
#include "common/taskdialog/KW.Dialogs.Placement.h"
#include "common/taskdialog/KW.Dialogs.h"

#include <QtTest>

using namespace KWTaskDlg;
namespace P = KWTaskDlgPlacement;

// The tests share no state. A slot ending in _data supplies the rows for the slot of the same
// name.
class TaskDlgPlacementTest : public QObject
{
    Q_OBJECT
private slots:
    void buttonRow_data();
    void buttonRow();
    void buttonRowWidensForExpanderAndVerification();
    void columns_data();
    void columns();
    void footerText();
    void textBlocks_data();
    void textBlocks();
    void radioHeightsGrowPerSeventyCharacters();
    void buttonPanel_data();
    void buttonPanel();
    void commandLinksStackAboveThePanel();
    void footerAndFooterArea();
    void lineBreaks_data();
    void lineBreaks();
    void copyTextLayout();
};

void TaskDlgPlacementTest::buttonRow_data()
{
    QTest::addColumn<unsigned>("common");
    QTest::addColumn<bool>("hasCustom");
    QTest::addColumn<QList<int>>("customTextWidths");
    QTest::addColumn<int>("expectedClientWidth");
    // The buttons are created from right to left, so the rightmost button comes first in this
    // list.
    QTest::addColumn<QList<int>>("expectedCommon");   // id, left pairs in creation order
    QTest::addColumn<QList<int>>("expectedCustom");   // left, width pairs in collection order

    // One button of width 68 ends 12 before the edge: 370 - 12 - 68 = 290.
    QTest::newRow("OK alone") << TDCBF_OK_BUTTON << false << QList<int>{} << 370 << QList<int>{IDOK, 290}
                              << QList<int>{};
    QTest::newRow("no buttons at all become OK")
        << 0u << false << QList<int>{} << 370 << QList<int>{IDOK, 290} << QList<int>{};
    // Each common button moves the next one left by 73, its width of 68 plus a gap of 5: 290 - 73
    // = 217.
    QTest::newRow("OK and Cancel") << (TDCBF_OK_BUTTON | TDCBF_CANCEL_BUTTON) << false << QList<int>{} << 370
                                   << QList<int>{IDCANCEL, 290, IDOK, 217} << QList<int>{};
    QTest::newRow("Yes and No") << (TDCBF_YES_BUTTON | TDCBF_NO_BUTTON) << false << QList<int>{} << 370
                                << QList<int>{IDNO, 290, IDYES, 217} << QList<int>{};
    // Six buttons end 75 left of the client area: it grows by 75 + 10 and every button moves right by 85.
    QTest::newRow("all six widen the client area")
        << 63u << false << QList<int>{} << 455
        << QList<int>{IDCLOSE, 375, IDRETRY, 302, IDCANCEL, 229, IDNO, 156, IDYES, 83, IDOK, 10} << QList<int>{};
    // The row starts at 363, and the first common button would step from there to 290. Here a
    // custom button steps instead: its width is 50 + 32 = 82, so its left edge is 363 - 82 - 6 =
    // 275.
    QTest::newRow("only a custom button, no OK")
        << 0u << true << QList<int>{50} << 370 << QList<int>{} << QList<int>{363 - 82 - 6, 82};
    // 10 + 32 = 42 is below the minimum, so the width becomes 68 and the left edge 216.
    QTest::newRow("narrow custom text is 68 wide")
        << TDCBF_OK_BUTTON << true << QList<int>{10} << 370 << QList<int>{IDOK, 290}
        << QList<int>{290 - 68 - 6, 68};
    // The last custom button sits next to OK: 40 + 32 = 72 wide at 212. The first follows on its
    // left, 132 wide at 212 - 132 - 6 = 74. The result still lists them in collection order.
    QTest::newRow("custom buttons placed last first")
        << TDCBF_OK_BUTTON << true << QList<int>{100, 40} << 370 << QList<int>{IDOK, 290}
        << QList<int>{290 - 72 - 6 - 132 - 6, 132, 290 - 72 - 6, 72};
    // Command links count as custom buttons but take no room in the row, so the flag is true while
    // the list of widths is empty.
    QTest::newRow("command links leave the strip to the common buttons")
        << TDCBF_CANCEL_BUTTON << true << QList<int>{} << 370 << QList<int>{IDCANCEL, 290} << QList<int>{};
}

void TaskDlgPlacementTest::buttonRow()
{
    QFETCH(unsigned, common);
    QFETCH(bool, hasCustom);
    QFETCH(QList<int>, customTextWidths);
    QFETCH(int, expectedClientWidth);
    QFETCH(QList<int>, expectedCommon);
    QFETCH(QList<int>, expectedCustom);

    P::ButtonRowInput in;
    in.clientWidth = 370;
    in.commonButtons = common;
    in.hasCustomButtons = hasCustom;
    in.customTextWidths.assign(customTextWidths.begin(), customTextWidths.end());
    const P::ButtonRow row = P::placeButtonRow(in);

    QCOMPARE(row.clientWidth, expectedClientWidth);
    QList<int> common2;
    for (const P::PlacedButton &b : row.common) {
        QCOMPARE(b.width, 68);
        common2 << b.id << b.left;
    }
    QCOMPARE(common2, expectedCommon);
    QList<int> custom;
    for (const P::PlacedButton &b : row.custom)
        custom << b.left << b.width;
    QCOMPARE(custom, expectedCustom);
}

void TaskDlgPlacementTest::buttonRowWidensForExpanderAndVerification()
{
    P::ButtonRowInput in;
    in.clientWidth = 370;
    in.commonButtons = TDCBF_OK_BUTTON | TDCBF_CANCEL_BUTTON;
    in.expandedAndVerification = true;
    in.expanderRight = 100;
    in.verificationRight = 250;   // the buttons start at 217
    P::ButtonRow row = P::placeButtonRow(in);
    // The verification text ends at 250, but the leftmost button starts at 217. The client area
    // grows by the difference of 33, and both buttons move right by the same amount, so the row
    // begins where the text ends.
    QCOMPARE(row.clientWidth, 370 + 33);
    QCOMPARE(row.common.at(0).left, 290 + 33);
    QCOMPARE(row.common.at(1).left, 217 + 33);

    in.expandedAndVerification = false;   // only with both expanded information and verification text
    row = P::placeButtonRow(in);
    QCOMPARE(row.clientWidth, 370);
}

void TaskDlgPlacementTest::columns_data()
{
    QTest::addColumn<bool>("iconShown");
    QTest::addColumn<int>("iconWidth");
    QTest::addColumn<int>("leftMargin");
    QTest::addColumn<int>("expectedMargin");
    QTest::addColumn<int>("expectedTextLeft");
    QTest::addColumn<int>("expectedTextWidth");
    QTest::addColumn<int>("expectedRadioLeft");

    QTest::newRow("no icon") << false << 0 << 10 << 10 << 20 << 340 << 28;
    // The margin handed in comes from an earlier placement. Without an icon it goes back to 10, so
    // an icon that has been removed leaves no empty column.
    QTest::newRow("no icon resets an earlier margin") << false << 0 << 42 << 10 << 20 << 340 << 28;
    // 10 + 32 = 42 for the margin, 10 more for the text, and 370 - 52 - 10 = 308 for its width.
    // Radio buttons start 18 right of the margin, at 60.
    QTest::newRow("32-pixel icon") << true << 32 << 10 << 42 << 52 << 308 << 60;
    // Feeding the result back in must change nothing; adding the icon width again would move the
    // text further right with every layout.
    QTest::newRow("margin stays at a later placement") << true << 32 << 42 << 42 << 52 << 308 << 60;
    QTest::newRow("48-pixel icon") << true << 48 << 10 << 58 << 68 << 292 << 76;
}

void TaskDlgPlacementTest::columns()
{
    QFETCH(bool, iconShown);
    QFETCH(int, iconWidth);
    QFETCH(int, leftMargin);
    const P::Columns c = P::placeColumns(370, iconShown, iconWidth, leftMargin);
    QTEST(c.leftMargin, "expectedMargin");
    QTEST(c.textLeft, "expectedTextLeft");
    QTEST(c.textWidth, "expectedTextWidth");
    QTEST(c.radioLeft, "expectedRadioLeft");
    QCOMPARE(c.iconLeft, 10);
}

void TaskDlgPlacementTest::footerText()
{
    P::FooterText f = P::placeFooterText(371, false, 16);
    QCOMPARE(f.left, 10);
    // 371 - 10 - 10 = 351. The icon width of 16 is passed as well but does not count while no icon
    // is shown.
    QCOMPARE(f.width, 351);
    f = P::placeFooterText(371, true, 16);
    // 10 + 16 + 10 = 36, which leaves 371 - 36 - 10 = 325 for the text.
    QCOMPARE(f.left, 36);
    QCOMPARE(f.width, 325);
}

void TaskDlgPlacementTest::textBlocks_data()
{
    QTest::addColumn<bool>("icon");
    QTest::addColumn<int>("instructionHeight");   // 0: no main instruction
    QTest::addColumn<int>("contentHeight");       // 0: no content
    QTest::addColumn<int>("expectedContentTop");
    QTest::addColumn<int>("expectedInputPanelTop");

    QTest::newRow("no icon, no instruction") << false << 0 << 15 << 10 << 10 + 15 + 16;
    // The content starts at 13, not 10, beside an icon without an instruction. It ends at 28,
    // above the icon's end at 42, so the icon decides where the input panel goes: 42 + 16 = 58.
    QTest::newRow("icon, no instruction") << true << 0 << 15 << 13 << 10 + 32 + 16;
    QTest::newRow("instruction") << true << 21 << 15 << 10 + 21 + 16 << 47 + 15 + 16;
    // Now the content ends at 73, below the icon, so it decides: 73 + 16 = 89.
    QTest::newRow("tall content below the icon") << true << 0 << 60 << 13 << 13 + 60 + 16;
    // The content still gets its top at 47, after the instruction and the gap, and a height of 0;
    // the next gap of 16 follows directly.
    QTest::newRow("empty content has no height") << false << 21 << 0 << 47 << 47 + 16;
}

void TaskDlgPlacementTest::textBlocks()
{
    QFETCH(bool, icon);
    QFETCH(int, instructionHeight);
    QFETCH(int, contentHeight);
    P::VerticalInput in;
    in.iconShown = icon;
    in.iconHeight = 32;
    in.hasInstruction = instructionHeight > 0;
    in.instructionHeight = instructionHeight;
    in.hasContent = contentHeight > 0;
    in.contentHeight = contentHeight;
    const P::VerticalPlacement p = P::placeVertically(in);
    QCOMPARE(p.instruction.top, 10);
    QCOMPARE(p.instruction.height, instructionHeight);
    QTEST(p.content.top, "expectedContentTop");
    QCOMPARE(p.content.height, contentHeight);
    QTEST(p.inputPanelTop, "expectedInputPanelTop");
}

void TaskDlgPlacementTest::radioHeightsGrowPerSeventyCharacters()
{
    P::VerticalInput in;
    in.contentHeight = 15;
    in.hasContent = true;
    // The lengths lie on both sides of each limit. The factor is 1 + length / 70 in whole numbers:
    // 69 gives 1, 70 and 139 give 2, 140 and 209 give 3.
    for (int length : {1, 69, 70, 139, 140, 209})
        in.radios.push_back({17, length});
    in.expandedInColumn = true;
    in.expandedHeight = 30;
    in.progressShown = true;
    in.progressHeight = 17;
    const P::VerticalPlacement p = P::placeVertically(in);
    // The content ends at 25 and the expanded text starts 13 below, at 38. It ends at 68, so the
    // progress bar is at 81 and ends at 98, and the first radio button at 111.
    QCOMPARE(p.expandedTop, 25 + 13);
    QCOMPARE(p.progressTop, 68 + 13);
    int y = 81 + 17 + 13;
    const int factors[] = {1, 1, 2, 2, 3, 3};
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(p.radios[size_t(i)].top, y);
        QCOMPARE(p.radios[size_t(i)].height, 17 * factors[i]);
        y += 17 * factors[i] + 5;
    }
    // The gap of 5 after the last radio button stays in the sum: 111 + 12 * 17 + 6 * 5 = 345, and
    // the panel starts at 358.
    QCOMPARE(p.buttonPanel.top, y + 13);
}

// Parts are centred in the panel by whole-number division. With a height of 41, a push button of
// 23 is at (41 - 23) / 2 = 9, an expander of 19 at 11 and a verification of 17 at 12.
void TaskDlgPlacementTest::buttonPanel_data()
{
    QTest::addColumn<bool>("push");
    QTest::addColumn<bool>("verification");
    QTest::addColumn<bool>("expander");
    QTest::addColumn<int>("expectedHeight");
    QTest::addColumn<int>("expectedPushTop");
    QTest::addColumn<int>("expectedExpanderTop");
    QTest::addColumn<int>("expectedVerificationTop");

    // The expander's height counts even while it is hidden.
    QTest::newRow("push buttons") << true << false << false << 41 << 9 << 11 << 12;
    // The same formulas run with a height of 0, and the division rounds towards zero: (0 - 23) / 2
    // gives -11. The negative positions do not show, as the panel has no height.
    QTest::newRow("nothing in the strip") << false << false << false << 0 << -11 << -9 << -8;
    // A visible expander pushes the verification below itself: 11 + 19 + 5 = 35.
    QTest::newRow("expander") << true << false << true << 41 << 9 << 11 << 35;
    // The panel grows by the verification's height, 41 + 17 = 58. The expander is placed as if
    // both were stacked with a gap of 5: (58 - 19 - 5 - 17) / 2 = 8.
    QTest::newRow("verification") << true << true << false << 58 << 17 << 8 << 20;
    QTest::newRow("expander and verification") << true << true << true << 58 << 17 << 8 << 32;
}

void TaskDlgPlacementTest::buttonPanel()
{
    QFETCH(bool, push);
    QFETCH(bool, verification);
    QFETCH(bool, expander);
    P::VerticalInput in;
    in.hasContent = true;
    in.contentHeight = 15;
    in.hasPushButtons = push;
    in.verificationShown = verification;
    in.verificationHeight = 17;
    in.expanderShown = expander;
    in.expanderHeight = 19;
    const P::VerticalPlacement p = P::placeVertically(in);
    QTEST(p.buttonPanel.height, "expectedHeight");
    QCOMPARE(p.buttonPanel.top, 25 + 13);
    QTEST(p.pushButtonTop, "expectedPushTop");
    QTEST(p.expanderTop, "expectedExpanderTop");
    QTEST(p.verificationTop, "expectedVerificationTop");
    // This holds for the empty panel too: its bottom is then its top, and the client area still
    // ends one pixel further down.
    QCOMPARE(p.clientHeight, p.buttonPanel.bottom() + 1);
}

void TaskDlgPlacementTest::commandLinksStackAboveThePanel()
{
    P::VerticalInput in;
    in.hasContent = true;
    in.contentHeight = 15;
    in.commandLinkHeights = {41, 58};
    in.hasPushButtons = true;
    in.expanderHeight = 19;
    const P::VerticalPlacement p = P::placeVertically(in);
    // The first link starts right where the content ends, at 25, and the second follows without a
    // gap at 25 + 41 = 66.
    QCOMPARE(p.commandLinkTops, (std::vector<int>{25, 66}));
    QCOMPARE(p.buttonPanel.top, 25 + 41 + 58 + 13);
}

void TaskDlgPlacementTest::footerAndFooterArea()
{
    P::VerticalInput in;
    in.iconShown = true;
    in.iconHeight = 32;
    in.hasInstruction = true;
    in.instructionHeight = 21;
    in.hasContent = true;
    in.contentHeight = 15;
    in.hasPushButtons = true;
    in.expanderHeight = 19;
    in.hasFooter = true;
    in.footerTextHeight = 15;
    in.footerIconHeight = 16;
    P::VerticalPlacement p = P::placeVertically(in);
    QCOMPARE(p.buttonPanel.top, 62 + 13);   // an empty input panel leaves y alone
    QCOMPARE(p.footer.top, p.buttonPanel.bottom());
    // The text height of 15 plus 22. Text and icon are centred on their own: (37 - 15) / 2 = 11
    // and (37 - 16) / 2 = 10.
    QCOMPARE(p.footer.height, 37);
    QCOMPARE(p.footerTextTop, 11);
    QCOMPARE(p.footerIconTop, 10);
    QCOMPARE(p.clientHeight, p.footer.bottom() + 1);

    // The same input is placed again with the extra area, so any change in the result comes from
    // these two fields.
    in.expandedInFooter = true;
    in.expandedInfoTextHeight = 30;
    p = P::placeVertically(in);
    QCOMPARE(p.expandedInfo.top, p.footer.bottom());
    // Sized like the footer, 30 + 22 = 52. The area is now the lowest part, so it takes over from
    // the footer in deciding the client height.
    QCOMPARE(p.expandedInfo.height, 52);
    QCOMPARE(p.expandedInfoTextTop, 11);
    QCOMPARE(p.clientHeight, p.expandedInfo.bottom() + 1);
}

void TaskDlgPlacementTest::lineBreaks_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("CR LF") << "a\r\nb" << "a<br>b";
    QTest::newRow("lone CR") << "a\rb" << "a<br>b";
    QTest::newRow("lone LF stays") << "a\nb" << "a\nb";
    // The first CR stands alone and the second forms a pair with the LF, so there are two breaks,
    // not three.
    QTest::newRow("CR before CR LF") << "a\r\r\nb" << "a<br><br>b";
    // The text may already be markup, so tags and entities pass through without being escaped.
    QTest::newRow("markup untouched") << "a<br>b &amp; c" << "a<br>b &amp; c";
}

void TaskDlgPlacementTest::lineBreaks()
{
    QFETCH(QString, text);
    QTEST(P::lineBreaksToMarkup(text), "expected");
}

void TaskDlgPlacementTest::copyTextLayout()
{
    const QString rule(27, QLatin1Char('-'));
    QCOMPARE(rule, QStringLiteral("---------------------------"));
    // Ampersands are removed wherever they stand in a caption, not just at the front, and the
    // captions are joined by a space. Markup in the body stays as it is.
    QCOMPARE(P::copyText("Quillmark", "Title", "Body<br>more", {"&Co&py to Clipboard", "OK"}, "", "Foot"),
             QStringList({rule, "Quillmark", rule, "Title", rule, "Body<br>more", rule, "Copy to Clipboard OK",
                          rule, "", rule, "Foot", rule})
                 .join("\r\n"));
    // Every block is present, also when empty.
    QCOMPARE(P::copyText("", "", "", {}, "", ""),
             QStringList({rule, "", rule, "", rule, "", rule, "", rule, "", rule, "", rule}).join("\r\n"));
}

// Starts without a GUI application, which is enough because the tests work on numbers and strings
// alone.
QTEST_GUILESS_MAIN(TaskDlgPlacementTest)
#include "tst_taskdlg_placement.moc"
