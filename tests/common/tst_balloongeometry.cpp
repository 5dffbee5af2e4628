// Placement, arrow and text rules of the balloon window, as tables.
#include "common/klaCoreMsb.h"

#include <QApplication>
#include <QFontMetrics>
#include <QTest>

using namespace BalloonGeometry;

// The tables carry TBalloonPos cells, and QTest stores a cell as a QVariant. addColumn and QFETCH
// therefore need the enum known to Qt's meta-type system.
Q_DECLARE_METATYPE(TBalloonPos)

namespace {
// QRect's right() and bottom() are inclusive, so the last pixel of this screen is (1023, 767). The
// clamped results further down depend on that.
const QRect kScreen(0, 0, 1024, 768);
// The window is this body plus 17 pixels for the arrow on one side: 182 x 57 when the balloon
// stands above or below, 199 x 40 when it stands beside.
const QSize kBody(182, 40);   // a 175 x 33 panel plus half a corner
}

// QTest runs the private slots in declaration order. A slot ending in _data fills the table for
// the slot of the same name without the suffix, which then runs once per row, so renaming one
// means renaming both.
class TestBalloonGeometry : public QObject
{
    Q_OBJECT
private slots:
    void borderLiesInsideTheMask();
    void autoPosition_data();
    void autoPosition();
    void windowRect_data();
    void windowRect();
    void speechOffset_data();
    void speechOffset();
    void speechArrow_data();
    void speechArrow();
    void thoughtCircles();
    void moveToOrigin_data();
    void moveToOrigin();
    void outlineContainsArrowTip();
    void textBlock();
    void textBlockWithTitleAndIcon();
    void tipIndexClamped_data();
    void tipIndexClamped();
};

void TestBalloonGeometry::autoPosition_data()
{
    QTest::addColumn<bool>("visible");
    QTest::addColumn<QRect>("ref");
    QTest::addColumn<QRect>("scr");
    QTest::addColumn<bool>("tips");
    QTest::addColumn<bool>("rtl");
    QTest::addColumn<TBalloonPos>("expected");

    QTest::newRow("no visible anchor: centre") << false << QRect(400, 300, 100, 20) << kScreen << false << false << bpCenter;
    // Standing above takes 40 + 17 = 57 pixels, and the anchor's top at 300 leaves plenty. From
    // the anchor's left edge the body ends at 400 + 182 = 582, still on the screen.
    QTest::newRow("room above: above, left edge") << true << QRect(400, 300, 100, 20) << kScreen << false << false << bpTopLeft;
    // From the left edge the body would end at 950 + 182 = 1132, past 1024, so it is aligned with
    // the anchor's right edge instead: 1010 - 182 = 828.
    QTest::newRow("near the right edge: right edge") << true << QRect(950, 300, 60, 20) << kScreen << false << false << bpTopRight;
    // Ten pixels above are fewer than the 57 needed. To the right, 500 + 199 = 699 fits, so that
    // side is taken before the left one.
    QTest::newRow("no room above: beside, right") << true << QRect(400, 10, 100, 20) << kScreen << false << false << bpRightTop;
    // To the right the balloon would end at 1000 + 199 = 1199, beyond the screen. The left side
    // has room, since 900 - 199 = 701.
    QTest::newRow("no room above, right is narrow: left") << true << QRect(900, 10, 100, 20) << kScreen << false << false << bpLeftTop;
    // An anchor with a negative top still goes beside, but the balloon lines up with its bottom
    // edge, the part that is on the screen.
    QTest::newRow("anchor above the screen: bottom-aligned") << true << QRect(400, -10, 100, 20) << kScreen << false << false << bpRightBottom;
    QTest::newRow("tips go beside") << true << QRect(400, 300, 100, 20) << kScreen << true << false << bpRightTop;
    // This screen is 300 x 200. The anchor leaves 10 pixels on either side and 5 above, so neither
    // 199 beside nor 57 above fits, and below is what remains.
    QTest::newRow("no room beside or above: below") << true << QRect(10, 5, 280, 20) << QRect(0, 0, 300, 200) << false << false << bpBottomLeft;
    QTest::newRow("right-to-left: right edge") << true << QRect(400, 300, 100, 20) << kScreen << false << true << bpTopRight;
    // Right-to-left prefers the right edge, but 70 - 182 = -112 would leave the screen, so the
    // choice flips to the left edge. This mirrors the row near the right edge.
    QTest::newRow("right-to-left near the left edge: left edge") << true << QRect(10, 300, 60, 20) << kScreen << false << true << bpTopLeft;
}

void TestBalloonGeometry::autoPosition()
{
    QFETCH(bool, visible);
    QFETCH(QRect, ref);
    QFETCH(QRect, scr);
    QFETCH(bool, tips);
    QFETCH(bool, rtl);
    QFETCH(TBalloonPos, expected);
    QCOMPARE(AutoPosition(visible, ref, scr, kBody, 17, tips, rtl), expected);
}

void TestBalloonGeometry::windowRect_data()
{
    QTest::addColumn<TBalloonPos>("pos");
    QTest::addColumn<QRect>("ref");
    QTest::addColumn<QRect>("scr");
    QTest::addColumn<QRect>("expected");

    // The anchor spans x 400 to 500 and y 300 to 320, counting the end as one past the last pixel.
    // With the offset of -5 the balloon overlaps it by 5 pixels: the top is 300 + 5 - 57 = 248
    // above and 320 - 5 = 315 below.
    const QRect ref(400, 300, 100, 20);
    // Above: the bottom lies 5 pixels below the anchor's top (offset -5).
    QTest::newRow("top left") << bpTopLeft << ref << kScreen << QRect(400, 248, 182, 57);
    QTest::newRow("top right") << bpTopRight << ref << kScreen << QRect(318, 248, 182, 57);
    // Beside the anchor the same overlap works on x: 500 - 5 = 495 on the right and 400 + 5 - 199
    // = 206 on the left. The "top" rows share the anchor's top at 300, the "bottom" rows its
    // bottom, 320 - 40 = 280.
    QTest::newRow("right top") << bpRightTop << ref << kScreen << QRect(495, 300, 199, 40);
    QTest::newRow("right bottom") << bpRightBottom << ref << kScreen << QRect(495, 280, 199, 40);
    QTest::newRow("bottom right") << bpBottomRight << ref << kScreen << QRect(318, 315, 182, 57);
    QTest::newRow("bottom left") << bpBottomLeft << ref << kScreen << QRect(400, 315, 182, 57);
    QTest::newRow("left bottom") << bpLeftBottom << ref << kScreen << QRect(206, 280, 199, 40);
    QTest::newRow("left top") << bpLeftTop << ref << kScreen << QRect(206, 300, 199, 40);
    // The centre has no arrow, so the window is the bare body: (1024 - 182) / 2 = 421 and (768 -
    // 40) / 2 = 364. The anchor plays no part.
    QTest::newRow("centre of the screen") << bpCenter << ref << kScreen << QRect(421, 364, 182, 40);
    // Unclamped, the top would be 20 + 5 - 57 = -32. The clamp stops at 1, not 0, so a one-pixel
    // gap to the screen edge remains.
    QTest::newRow("near the top: pushed to one pixel below it") << bpTopLeft << QRect(400, 20, 100, 20) << kScreen << QRect(400, 1, 182, 57);
    QTest::newRow("partly left of the screen: moved right") << bpTopLeft << QRect(-50, 300, 100, 20) << kScreen << QRect(1, 248, 182, 57);
    // The far sides keep the same gap: 841 + 182 = 1023 leaves the last column free, and in the
    // next row 710 + 57 = 767 leaves the last row free.
    QTest::newRow("at the right edge: moved left") << bpTopLeft << QRect(1000, 300, 100, 20) << kScreen << QRect(841, 248, 182, 57);
    QTest::newRow("at the bottom edge: moved up") << bpBottomLeft << QRect(400, 740, 100, 20) << kScreen << QRect(400, 710, 182, 57);
    // A balloon 182 wide cannot satisfy both clamps on a screen 100 wide. The right one wins, 99 -
    // 182 = -83, so it has to be applied after the left one. The limits come from scr here, as the
    // size argument stays 1024 x 768.
    QTest::newRow("larger than the screen: against its right edge") << bpTopLeft << QRect(10, 80, 50, 10) << QRect(0, 0, 100, 100) << QRect(-83, 28, 182, 57);
}

void TestBalloonGeometry::windowRect()
{
    QFETCH(TBalloonPos, pos);
    QFETCH(QRect, ref);
    QFETCH(QRect, scr);
    QFETCH(QRect, expected);
    QCOMPARE(WindowRect(pos, ref, scr, kScreen.size(), kBody, 17, -5), expected);
}

void TestBalloonGeometry::speechOffset_data()
{
    QTest::addColumn<TBalloonPos>("pos");
    QTest::addColumn<QRect>("ref");
    QTest::addColumn<QRect>("window");
    QTest::addColumn<int>("expected");

    const QRect above(400, 248, 182, 57);
    // Integer arithmetic cuts the fraction: 100 * 2 / 3 = 66. In the next row the anchor of 300 is
    // wider than the balloon, so the balloon's own width counts: 182 * 3 / 4 = 136.
    QTest::newRow("anchor narrower than the balloon: two thirds of it") << bpTopLeft << QRect(400, 300, 100, 20) << above << 66;
    QTest::newRow("anchor wider: three quarters of the balloon") << bpTopLeft << QRect(400, 300, 300, 20) << above << 136;
    // Two thirds of 15 would be 10, which lies in the rounded corner. The result is raised to the
    // minimum of 15.
    QTest::newRow("tiny anchor: never closer than the corner") << bpTopLeft << QRect(400, 300, 15, 20) << above << 15;
    // Two thirds of 150 is 100, measured from the anchor's left edge at -20. The window was pushed
    // to x = 1, 21 pixels further right, so the offset drops to 79 and the arrow tip keeps its
    // place on the screen.
    QTest::newRow("anchor partly left of the screen: shrinks by as much") << bpTopLeft << QRect(-20, 300, 150, 20) << QRect(1, 248, 182, 57) << 79;
    QTest::newRow("anchor past the right edge") << bpTopLeft << QRect(950, 300, 100, 20) << QRect(841, 248, 182, 57) << 39;
    // The bpRightTop rows fit a base of 40 plus the distance between the two tops: 0 gives 40, 1
    // gives 41 and 10 gives 50. An offset equal to the height of 40 is still accepted.
    QTest::newRow("beside, level with the anchor") << bpRightTop << QRect(400, 300, 100, 20) << QRect(495, 300, 199, 40) << 40;
    QTest::newRow("beside, anchor at the screen's top") << bpRightTop << QRect(400, 0, 100, 20) << QRect(495, 1, 199, 100) << 41;
    QTest::newRow("beside, balloon starting above the anchor") << bpRightTop << QRect(400, 300, 100, 20) << QRect(495, 290, 199, 100) << 50;
    // An offset beyond the window's 40 pixels of height would miss the body, so the result falls
    // back to the minimum of 15.
    QTest::newRow("beside, past the balloon's height") << bpRightBottom << QRect(400, 300, 100, 10) << QRect(495, 290, 199, 40) << 15;
}

void TestBalloonGeometry::speechOffset()
{
    QFETCH(TBalloonPos, pos);
    QFETCH(QRect, ref);
    QFETCH(QRect, window);
    QFETCH(int, expected);
    QCOMPARE(SpeechOffset(pos, ref, kScreen, window, TBalloonMetrics()), expected);
}

void TestBalloonGeometry::speechArrow_data()
{
    QTest::addColumn<TBalloonPos>("pos");
    QTest::addColumn<QSize>("window");
    QTest::addColumn<int>("offset");
    QTest::addColumn<QPolygon>("expected");

    // One side of the arrow stands straight on the body, the tip at the window's edge.
    QTest::newRow("top left") << bpTopLeft << QSize(182, 57) << 66 << QPolygon({QPoint(66, 39), QPoint(76, 39), QPoint(66, 56)});
    // For right-aligned balloons the offset counts from the right edge: 181 - 66 = 115. The arrow
    // is mirrored too, with its straight side on the right.
    QTest::newRow("top right") << bpTopRight << QSize(182, 57) << 66 << QPolygon({QPoint(105, 39), QPoint(115, 39), QPoint(115, 56)});
    QTest::newRow("bottom right") << bpBottomRight << QSize(182, 57) << 66 << QPolygon({QPoint(105, 17), QPoint(115, 17), QPoint(115, 0)});
    QTest::newRow("bottom left") << bpBottomLeft << QSize(182, 57) << 66 << QPolygon({QPoint(66, 17), QPoint(76, 17), QPoint(66, 0)});
    // The offset of 40 would put the arrow at the very end of a window 40 high. It is held 15
    // pixels off, 40 - 15 = 25, and the base runs from 25 to 35.
    QTest::newRow("right top") << bpRightTop << QSize(199, 40) << 40 << QPolygon({QPoint(17, 25), QPoint(17, 35), QPoint(0, 25)});
    // Counted from the bottom, 39 - 40 = -1 would lie outside, so the arrow is raised to 15, the
    // near limit. The body's last column is 181 and the tip reaches 198.
    QTest::newRow("left bottom: kept off the corner") << bpLeftBottom << QSize(199, 40) << 40 << QPolygon({QPoint(181, 15), QPoint(181, 25), QPoint(198, 15)});
    QTest::newRow("centre: no arrow") << bpCenter << QSize(182, 40) << 40 << QPolygon();
}

void TestBalloonGeometry::speechArrow()
{
    QFETCH(TBalloonPos, pos);
    QFETCH(QSize, window);
    QFETCH(int, offset);
    QFETCH(QPolygon, expected);
    QCOMPARE(SpeechArrow(pos, window, offset, TBalloonMetrics()), expected);
}

void TestBalloonGeometry::thoughtCircles()
{
    const TBalloonMetrics m;
    const QSize window(182, 100);
    const int o = ThoughtOffset(bpTopLeft, QRect(400, 300, 100, 20), kScreen, window, m);
    QCOMPARE(o, 55);
    // Radii 6, 8 and 10, walking from the anchor towards the middle of the panel.
    const QList<QRect> circles = ThoughtCircles(bpTopLeft, window, o, 87, m);
    // The centres are (55, 92), (65, 74) and (76, 56). Each step goes up 18 pixels and covers a
    // third of the way from the offset 55 to the panel's middle at 87: 32 / 3 = 10, then 64 / 3 =
    // 21.
    QCOMPARE(circles, QList<QRect>({QRect(49, 86, 12, 12), QRect(57, 66, 16, 16), QRect(66, 46, 20, 20)}));
    QVERIFY(ThoughtCircles(bpCenter, window, o, 87, m).isEmpty());
    // A 10-pixel anchor hits the same lower limit of 15 as the speech arrow.
    QCOMPARE(ThoughtOffset(bpTopLeft, QRect(400, 300, 10, 20), kScreen, window, m), 15);
}

void TestBalloonGeometry::moveToOrigin_data()
{
    QTest::addColumn<TBalloonPos>("pos");
    QTest::addColumn<QPoint>("expected");
    // Without an arrow the window is centred on the point: 100 - 182 / 2 = 9 and 200 - 57 / 2 =
    // 172.
    QTest::newRow("centre") << bpCenter << QPoint(9, 172);
    // In the other rows the arrow tip has to land on the point (100, 200). Here that means 100 -
    // 66 = 34 and 200 - 57 = 143; for the top right the offset counts from the other side, 100 -
    // (182 - 66) = -16.
    QTest::newRow("top left") << bpTopLeft << QPoint(34, 143);
    QTest::newRow("top right") << bpTopRight << QPoint(-16, 143);
    // Beside the point the offset works on y: 200 - 66 = 134 for the top, 200 - 57 + 66 = 209 for
    // the bottom. It is used as given even though 66 exceeds the height of 57, and negative
    // results are not pulled back onto the screen.
    QTest::newRow("right top") << bpRightTop << QPoint(100, 134);
    QTest::newRow("right bottom") << bpRightBottom << QPoint(100, 209);
    QTest::newRow("bottom right") << bpBottomRight << QPoint(-16, 200);
    QTest::newRow("bottom left") << bpBottomLeft << QPoint(34, 200);
    QTest::newRow("left bottom") << bpLeftBottom << QPoint(-82, 209);
    QTest::newRow("left top") << bpLeftTop << QPoint(-82, 134);
}

void TestBalloonGeometry::moveToOrigin()
{
    QFETCH(TBalloonPos, pos);
    QFETCH(QPoint, expected);
    QCOMPARE(MoveToOrigin(pos, QPoint(100, 200), QSize(182, 57), 66), expected);
}

void TestBalloonGeometry::outlineContainsArrowTip()
{
    const TBalloonMetrics m;
    const QPainterPath path = Outline(bpTopLeft, bsSpeakShape, QSize(182, 57), QPoint(0, 0), kBody, 66, 0, m);
    // The arrow is 10 wide at y = 39 and narrows to nothing at y = 56. At y = 55 it is about 0.6
    // wide, so x has to lie between 66 and 66.6 to hit it.
    QVERIFY(path.contains(QPointF(66.2, 55)));      // near the tip, below the body
    QVERIFY(!path.contains(QPointF(120, 50)));      // below the body beside the arrow
    QVERIFY(path.contains(QPointF(90, 20)));        // the body
    QVERIFY(!path.contains(QPointF(0.5, 0.5)));     // outside a rounded corner
}

void TestBalloonGeometry::textBlock()
{
    QFont font = QApplication::font();
    // Expected heights and widths come from the metrics of the font in use, so the test does not
    // depend on which font the machine has.
    const QFontMetrics fm(font);
    // Words that fit keep the 175-pixel panel; the text sits 7 pixels in.
    const QString shortText = QStringLiteral("Please enter a name.");
    BalloonTextBlock block = LayoutBalloonText(QString(), shortText, font, QSize(), 175, 0, 7);
    QCOMPARE(block.panelWidth, 175);
    QCOMPARE(block.msgRect.topLeft(), QPoint(7, 7));
    QCOMPARE(block.msgRect.width(), 161);
    // y ends up as the height the panel needs: the margin above, one line of text and the margin
    // below.
    QCOMPARE(block.y, 7 + fm.height() + 7);

    // A longer text wraps at 161 pixels and grows in height.
    const QString longText = QStringLiteral("The end of the period lies before its start. Please check both times.");
    block = LayoutBalloonText(QString(), longText, font, QSize(), 175, 0, 7);
    QCOMPARE(block.panelWidth, 175);
    QVERIFY(block.msgRect.height() >= 2 * fm.height());
    QCOMPARE(block.y, block.msgRect.y() + block.msgRect.height() + 7);

    // One word wider than 161 pixels widens the balloon to fit it.
    const QString word(60, QLatin1Char('W'));
    block = LayoutBalloonText(QString(), word, font, QSize(), 175, 0, 7);
    // This checks that the chosen word really is too wide in the current font. Otherwise the
    // widening below would not be exercised.
    QVERIFY(fm.horizontalAdvance(word) > 161);
    QCOMPARE(block.panelWidth, fm.horizontalAdvance(word) + 14);
    QCOMPARE(block.msgRect.height(), fm.height());

    // An empty message still makes a small bubble.
    block = LayoutBalloonText(QString(), QString(), font, QSize(), 175, 0, 7);
    QVERIFY(block.msgRect.isEmpty());
    // With no text there is no second margin either, so y stays at the first 7 pixels.
    QCOMPARE(block.y, 7);
    QCOMPARE(block.panelWidth, 175);
}

void TestBalloonGeometry::textBlockWithTitleAndIcon()
{
    QFont font = QApplication::font();
    QFont bold = font;
    bold.setBold(true);
    const BalloonTextBlock block = LayoutBalloonText(QStringLiteral("Title"), QStringLiteral("Message"), font,
                                                     QSize(32, 32), 175, 0, 7);
    QCOMPARE(block.iconRect, QRect(7, 7, 32, 32));
    // The title sits beside the icon with its bottom on the icon's bottom; the message below both.
    QCOMPARE(block.titleRect.x(), 7 + 32 + 7);
    QCOMPARE(block.titleRect.y() + block.titleRect.height(), 7 + 32);
    QCOMPARE(block.msgRect.y(), 7 + 32 + 14);
    // Title and message start at different x but share their right edge, so the title gets the
    // width the icon leaves over.
    QCOMPARE(block.titleRect.x() + block.titleRect.width(), block.msgRect.x() + block.msgRect.width());
}

void TestBalloonGeometry::tipIndexClamped_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("expected");
    // An empty list has no valid index, hence -1. Callers have to test for it before using the
    // result. Otherwise the index is held within 0 to count - 1, so 9 of 4 becomes 3.
    QTest::newRow("empty list") << 3 << 0 << -1;
    QTest::newRow("below the list") << -5 << 4 << 0;
    QTest::newRow("past the end") << 9 << 4 << 3;
    QTest::newRow("inside") << 2 << 4 << 2;
}

void TestBalloonGeometry::tipIndexClamped()
{
    QFETCH(int, index);
    QFETCH(int, count);
    QFETCH(int, expected);
    QCOMPARE(TTipsDlgOptions::ClampTipIndex(index, count), expected);
}

// The outline is drawn on the mask's own edge pixels: right and bottom sides included, nothing outside,
// and separate figures (a thought balloon's bubbles) are not joined across the text.
void TestBalloonGeometry::borderLiesInsideTheMask()
{
    QPainterPath outline;
    outline.addRect(QRectF(0, 0, 40, 20));
    outline.addEllipse(QRectF(50, 25, 8, 8));
    const QRegion mask = BalloonGeometry::OutlineRegion(outline);
    const QRegion border = BalloonGeometry::BorderRegion(mask);
    QVERIFY((border - mask).isEmpty());
    // Cutting the mask to 45 x 24 keeps the rectangle and drops the ellipse, which starts at x =
    // 50, y = 25. The corners are then read from the real region, so the test does not assume how
    // the path is rounded to pixels.
    const QRect box = QRegion(mask & QRect(0, 0, 45, 24)).boundingRect();
    for (const QPoint &p : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight(),
                            QPoint(box.right(), 10), QPoint(20, box.bottom())})
        QVERIFY2(border.contains(p), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    QVERIFY(!border.contains(QPoint(20, 10)));             // not across the text
    QVERIFY(!mask.contains(QPoint(45, 22)));               // the figures stay apart
    // The ellipse's topmost point is at x = 54. Rounding the curve to pixels may leave row 25
    // empty, so row 26 is accepted as well.
    QVERIFY(border.contains(QPoint(54, 25)) || border.contains(QPoint(54, 26)));
}

// Creates the QApplication that the fonts and metrics above need, then runs the slots. The class
// is declared in a .cpp file, so its moc output has to be included after it.
QTEST_MAIN(TestBalloonGeometry)
#include "tst_balloongeometry.moc"
