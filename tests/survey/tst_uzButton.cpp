/*
 * Checks a push button from the inside out. First come the plain functions: colour schemes,
 * gradient rows, glyph and caption placement, and the state object that turns mouse, key and focus
 * events into normal, over or down. Next the painting routine draws into an image without a
 * widget, and single pixels are compared. Last, real widgets in real windows get mouse and key
 * events, and clicks are counted with signal spies. Colours are written as hex numbers with red in
 * the lowest byte, so they pass through bgr() before they are compared.
 */
#include "survey/uzButton.h"

#include <QDialog>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// Needed so that the two enums can be stored in test table columns and fetched again; the macro
// has to stand at global scope, ahead of that use.
Q_DECLARE_METATYPE(TColorScheme)
Q_DECLARE_METATYPE(TButtonLayout)

namespace {

// The lowest byte is red and the third is blue: 0x4080FF gives red 255, green 128, blue 64, the
// reverse of the usual RRGGBB reading.
QColor bgr(quint32 value)
{
    return colorFromBgr(value);
}

// Calls the painting routine directly, so state, focus and enabling are plain arguments and no
// window is involved. Pixels the routine leaves alone stay magenta, a colour that none of the
// tests expects.
QImage paintToImage(QSize size, const TuqButtonLook &look, const TuqPaintState &state, const QString &caption = {})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    paintUqButton(painter, size, look, state, caption, QFont(QStringLiteral("Arial"), 10));
    painter.end();
    return image;
}

QColor pixel(const QImage &image, int x, int y)
{
    return QColor(image.pixel(x, y));
}

TuqButtonLook schemeLook(TColorScheme scheme)
{
    TuqButtonLook look;
    applyColorScheme(look, scheme);
    return look;
}

// First row holding ink of the (black) caption (-1 when none).
int firstInkRow(const QImage &image, const QRect &area)
{
    // Scans row by row from the top. Dark frame lines would count as ink as well, for instance a
    // border of 0x4E4E4E with lightness 78, so the area has to lie inside the frame.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (pixel(image, x, y).lightness() < 100)
                return y;
    return -1;
}

} // namespace

class TestUzButton : public QObject
{
    Q_OBJECT

private slots:
    void bgrValues();
    void schemeColours_data();
    void schemeColours();
    void createdInCode();
    void singleColourMakesCustom();
    void schemeWithoutGradientKeepsGradColours();
    void colourSets_data();
    void colourSets();
    void gradientRows_data();
    void gradientRows();
    void glyphPlacement_data();
    void glyphPlacement();
    void captionRectangle();
    void mouseStates();
    void keyAndFocusStates();

    void paintFrameBevelAndGradient();
    void paintFocusAndDisabled();
    void paintPressedMovesCaption();
    void paintLineBreakFromTop();
    void paintTransparentGlyph();

    void mouseClick();
    void spaceAndEnter();
    void accelerator();
    void defaultAndCancelKeys();
    void modalResult();
};

void TestUzButton::bgrValues()
{
    QCOMPARE(bgr(0xFF0000), QColor(0, 0, 255));
    QCOMPARE(bgr(0x4080FF), QColor(255, 128, 64));
    QCOMPARE(bgr(0x000000), QColor(0, 0, 0));
}

void TestUzButton::schemeColours_data()
{
    QTest::addColumn<TColorScheme>("scheme");
    QTest::addColumn<int>("index");
    QTest::addColumn<quint32>("value");
    QTest::addColumn<bool>("gradient");

    QTest::newRow("NeoDesert face") << csNeoDesert << int(ColorFace) << 0xC6ECFFu << true;
    QTest::newRow("NeoSky grad") << csNeoSky << int(ColorGrad) << 0xFFB66Cu << true;
    QTest::newRow("NeoGrass over border") << csNeoGrass << int(OverColorBorder) << 0x17793Du << true;
    QTest::newRow("NeoSilver down grad") << csNeoSilver << int(DownColorGrad) << 0xF8AA85u << true;
    QTest::newRow("NeoSilver focus") << csNeoSilver << int(ColorFocusRect) << 0xFF0000u << true;
    QTest::newRow("NeoRose down light") << csNeoRose << int(DownColorLight) << 0x5E5EFFu << true;
    QTest::newRow("NeoSun disabled grad") << csNeoSun << int(DisabledColorGrad) << 0xFFFFFFu << true;
    QTest::newRow("Desert dark") << csDesert << int(ColorDark) << 0x009CE8u << false;
    QTest::newRow("Grass focus") << csGrass << int(ColorFocusRect) << 0x00A421u << false;
    QTest::newRow("Sky down light") << csSky << int(DownColorLight) << 0xFF9122u << false;
    QTest::newRow("Sun over face") << csSun << int(OverColorFace) << 0x66F3FFu << false;
    QTest::newRow("Rose down dark") << csRose << int(DownColorDark) << 0x8888FFu << false;
    QTest::newRow("Silver down border") << csSilver << int(DownColorBorder) << 0x4E4E4Eu << false;
    QTest::newRow("Silver disabled text") << csSilver << int(DisabledColorText) << 0x808080u << false;
}

void TestUzButton::schemeColours()
{
    QFETCH(TColorScheme, scheme);
    QFETCH(int, index);
    QFETCH(quint32, value);
    QFETCH(bool, gradient);

    QCOMPARE(schemeColor(scheme, index), std::optional<QColor>(bgr(value)));
    QCOMPARE(schemeGradient(scheme), std::optional<bool>(gradient));
    const TuqButtonLook look = schemeLook(scheme);
    QCOMPARE(look.colors[size_t(index)], bgr(value));
    QCOMPARE(look.colorScheme, scheme);
    QCOMPARE(look.gradient, gradient);
    // The plain schemes have no gradient colours of their own.
    for (int grad : {int(ColorGrad), int(OverColorGrad), int(DownColorGrad), int(DisabledColorGrad)})
        QCOMPARE(schemeColor(scheme, grad).has_value(), gradient);
    for (int n = 0; n < uqColorCount; ++n)
        QVERIFY(!schemeColor(csCustom, n).has_value());
}

void TestUzButton::createdInCode()
{
    TuqButton button;
    QCOMPARE(button.size(), QSize(90, 27));
    QCOMPARE(button.colorScheme(), csNeoSilver);
    QVERIFY(button.gradient());
    QVERIFY(button.ctl3D());
    QVERIFY(button.transparentGlyph());
    QVERIFY(button.hotTrack());
    QCOMPARE(button.glyphLayout(), blGlyphLeft);
    QCOMPARE(button.spacing(), 0);
    QVERIFY(!button.isDefault());
    QVERIFY(!button.isCancel());
    QCOMPARE(button.statePressed(), bsNormal);
    QCOMPARE(button.font().family(), QStringLiteral("Arial"));
    QCOMPARE(button.font().pointSize(), 10);
    for (int index = 0; index < uqColorCount; ++index) {
        // A new button reports csNeoSilver but keeps white in these three slots. DownColorGrad is
        // 0xF8AA85 in the scheme's table, for example, and 0xFFFFFF here. The other colours match
        // the table.
        const bool whiteGrad = index == OverColorGrad || index == DownColorGrad || index == DisabledColorGrad;
        QCOMPARE(button.color(index), whiteGrad ? bgr(0xFFFFFF) : *schemeColor(csNeoSilver, index));
    }
}

void TestUzButton::singleColourMakesCustom()
{
    TuqButton button;
    button.setColorScheme(csNeoSky);
    // One changed colour means the set no longer matches a named scheme, so the button reports
    // csCustom.
    button.setColor(ColorFace, Qt::red);
    QCOMPARE(button.colorScheme(), csCustom);
    QCOMPARE(button.color(ColorFace), QColor(Qt::red));

    button.setColorScheme(csNeoSky);
    QCOMPARE(button.colorScheme(), csNeoSky);
    for (int index = 0; index < uqColorCount; ++index)
        QCOMPARE(button.color(index), *schemeColor(csNeoSky, index));

    // csCustom assigns nothing.
    button.setColorScheme(csCustom);
    for (int index = 0; index < uqColorCount; ++index)
        QCOMPARE(button.color(index), *schemeColor(csNeoSky, index));
}

void TestUzButton::schemeWithoutGradientKeepsGradColours()
{
    TuqButton button;
    button.setColorScheme(csNeoSky);
    button.setSpacing(7);
    button.setGlyphLayout(blGlyphTop);
    // csDesert has no gradient entries, so the four gradient slots keep what csNeoSky put there,
    // such as 0xFFB66C in ColorGrad. What a plain scheme leaves behind therefore depends on the
    // scheme set before it.
    button.setColorScheme(csDesert);
    QCOMPARE(button.colorScheme(), csDesert);
    QVERIFY(!button.gradient());
    for (int grad : {int(ColorGrad), int(OverColorGrad), int(DownColorGrad), int(DisabledColorGrad)})
        QCOMPARE(button.color(grad), *schemeColor(csNeoSky, grad));
    QCOMPARE(button.color(ColorFace), bgr(0x95DDFF));
    // Only csNeoSilver touches layout and spacing.
    QCOMPARE(button.spacing(), 7);
    QCOMPARE(button.glyphLayout(), blGlyphTop);
    button.setColorScheme(csNeoSilver);
    QCOMPARE(button.spacing(), 0);
    QCOMPARE(button.glyphLayout(), blGlyphLeft);
}

void TestUzButton::colourSets_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("base");

    QTest::newRow("normal") << int(bsNormal) << true << int(ColorFace);
    QTest::newRow("over") << int(bsOver) << true << int(OverColorFace);
    QTest::newRow("down") << int(bsDown) << true << int(DownColorFace);
    // Disabling wins over the mouse state: normal and down lead to the same set.
    QTest::newRow("disabled normal") << int(bsNormal) << false << int(DisabledColorFace);
    QTest::newRow("disabled down") << int(bsDown) << false << int(DisabledColorFace);
}

void TestUzButton::colourSets()
{
    QFETCH(int, state);
    QFETCH(bool, enabled);
    QFETCH(int, base);
    QCOMPARE(colorSetBase(TBtnState(state), enabled), base);
}

void TestUzButton::gradientRows_data()
{
    QTest::addColumn<quint32>("face");
    QTest::addColumn<quint32>("grad");
    QTest::addColumn<int>("y");
    QTest::addColumn<int>("height");
    QTest::addColumn<quint32>("expected");

    QTest::newRow("top") << 0xFFFFFFu << 0xE2E2E2u << 0 << 27 << 0xFFFFFFu;
    // The full gradient colour belongs to y = height, one row past the last painted one. Row 26 of
    // 27 gives 255 - 26 * 29 / 27 = 227.07, so 0xE3 and not 0xE2.
    QTest::newRow("bottom") << 0xFFFFFFu << 0xE2E2E2u << 27 << 27 << 0xE2E2E2u;
    // 255 - 13 * 29 / 27 = 241.04
    QTest::newRow("middle rounds") << 0xFFFFFFu << 0xE2E2E2u << 13 << 27 << 0xF1F1F1u;
    // Each channel on its own: red 0 -> 255, green 255 -> 0, blue unchanged.
    QTest::newRow("channels apart") << 0x00FF00u << 0x0000FFu << 1 << 4 << 0x00BF40u;
    // A height of 0 must give the face colour and not divide by zero.
    QTest::newRow("no height") << 0x123456u << 0xFFFFFFu << 0 << 0 << 0x123456u;
}

void TestUzButton::gradientRows()
{
    QFETCH(quint32, face);
    QFETCH(quint32, grad);
    QFETCH(int, y);
    QFETCH(int, height);
    QFETCH(quint32, expected);
    QCOMPARE(gradientRowColor(bgr(face), bgr(grad), y, height), bgr(expected));
}

void TestUzButton::glyphPlacement_data()
{
    QTest::addColumn<TButtonLayout>("layout");
    QTest::addColumn<QSize>("glyph");
    QTest::addColumn<int>("spacing");
    QTest::addColumn<bool>("captionEmpty");
    QTest::addColumn<QPoint>("glyphAt");
    QTest::addColumn<QPoint>("captionAt");

    // Button 100 x 40, caption 40 x 14: centred caption at (30, 13).
    QTest::newRow("no glyph") << blGlyphLeft << QSize() << 4 << false << QPoint() << QPoint(30, 13);
    // Glyph, spacing and caption are centred as one block: 16 + 4 + 40 = 60 leaves 20 on each
    // side, so the glyph starts at 20 and the caption at 20 + 16 + 4 = 40.
    QTest::newRow("left") << blGlyphLeft << QSize(16, 16) << 4 << false << QPoint(20, 12) << QPoint(40, 13);
    // The caption moves by half of 16 + 5, rounded down to 10, and so stays at 40; the glyph is
    // then set 5 + 16 to its left, at 19. The odd pixel goes to the glyph.
    QTest::newRow("left odd spacing") << blGlyphLeft << QSize(16, 16) << 5 << false << QPoint(19, 12)
                                      << QPoint(40, 13);
    // Without a caption the spacing is dropped, though the caption's width still counts: the
    // caption moves by 16 / 2 to 38 and the glyph lies at 38 - 16 = 22.
    QTest::newRow("left no caption") << blGlyphLeft << QSize(16, 16) << 5 << true << QPoint(22, 12)
                                     << QPoint(38, 13);
    QTest::newRow("right") << blGlyphRight << QSize(16, 16) << 4 << false << QPoint(64, 12) << QPoint(20, 13);
    // Vertically the same rule: the caption moves down by (15 + 4) / 2 = 9 to 22 and the glyph
    // sits at 22 - 4 - 15 = 3. Across, (100 - 15) / 2 is cut to 42.
    QTest::newRow("top odd glyph") << blGlyphTop << QSize(15, 15) << 4 << false << QPoint(42, 3) << QPoint(30, 22);
    QTest::newRow("bottom") << blGlyphBottom << QSize(16, 16) << 3 << false << QPoint(42, 21) << QPoint(30, 4);
}

void TestUzButton::glyphPlacement()
{
    QFETCH(TButtonLayout, layout);
    QFETCH(QSize, glyph);
    QFETCH(int, spacing);
    QFETCH(bool, captionEmpty);
    QFETCH(QPoint, glyphAt);
    QFETCH(QPoint, captionAt);

    const TuqPlacement place = placeGlyphAndCaption(layout, QSize(100, 40), QSize(40, 14), glyph, spacing, captionEmpty);
    QCOMPARE(place.glyph, glyphAt);
    QCOMPARE(place.caption, captionAt);
}

void TestUzButton::captionRectangle()
{
    QCOMPARE(captionRect("OK", QPoint(30, 13), QSize(40, 14), false), QRect(30, 13, 40, 14));
    // Pressing moves the whole box one pixel right and down.
    QCOMPARE(captionRect("OK", QPoint(30, 13), QSize(40, 14), true), QRect(31, 14, 40, 14));
    // A line break moves only the top edge; the bottom stays where the one-line box ends.
    const QRect broken = captionRect("One\r\nTwo", QPoint(30, 13), QSize(40, 14), false);
    QCOMPARE(broken.top(), 1);
    QCOMPARE(broken.bottom(), 26);
    QCOMPARE(broken.left(), 30);
    // A lone line feed counts as a break too, and the top stays at 1 although the button is
    // pressed.
    QCOMPARE(captionRect("One\nTwo", QPoint(30, 13), QSize(40, 14), true).top(), 1);
}

void TestUzButton::mouseStates()
{
    const QSize size(90, 27);
    TuqButtonStates s;
    // The calls return true where the state changes and false where it stays, as the checks
    // further down show.
    QVERIFY(s.mouseEnter(true));
    QCOMPARE(s.state, bsOver);
    QVERIFY(s.mouseDown(Qt::LeftButton, QPoint(5, 5), size));
    QVERIFY(s.held);
    QCOMPARE(s.state, bsDown);
    QVERIFY(s.mouseLeave());
    QCOMPARE(s.state, bsNormal);
    QVERIFY(s.mouseEnter(true));
    QCOMPARE(s.state, bsDown); // still held
    // The first argument says whether the pointer is inside, the second whether hot tracking is
    // on. Both are true here, which leads to bsOver; with either one false, below, the state falls
    // back to bsNormal.
    QVERIFY(s.mouseUp(true, true));
    QVERIFY(!s.held);
    QCOMPARE(s.state, bsOver);

    // Released outside, or without hot tracking: normal.
    s.mouseDown(Qt::LeftButton, QPoint(5, 5), size);
    s.mouseUp(false, true);
    QCOMPARE(s.state, bsNormal);
    s.mouseDown(Qt::LeftButton, QPoint(5, 5), size);
    s.mouseUp(true, false);
    QCOMPARE(s.state, bsNormal);
    // A release while normal changes nothing.
    QVERIFY(!s.mouseUp(true, true));
    QCOMPARE(s.state, bsNormal);

    // Without hot tracking, entering shows nothing.
    TuqButtonStates cold;
    QVERIFY(!cold.mouseEnter(false));
    QCOMPARE(cold.state, bsNormal);

    // The top row, the left column and other buttons do not press it.
    for (const QPoint p : {QPoint(0, 5), QPoint(5, 0), QPoint(0, 0)}) {
        TuqButtonStates edge;
        QVERIFY2(!edge.mouseDown(Qt::LeftButton, p, size), qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
        QVERIFY(!edge.held);
    }
    TuqButtonStates right;
    QVERIFY(!right.mouseDown(Qt::RightButton, QPoint(5, 5), size));
    // The last column and row still count: in a 90 x 27 button, x from 1 to 89 and y from 1 to 26
    // can press it.
    QVERIFY(right.mouseDown(Qt::LeftButton, QPoint(89, 26), size));
}

void TestUzButton::keyAndFocusStates()
{
    TuqButtonStates s;
    s.spaceDown();
    QCOMPARE(s.state, bsDown);
    s.spaceUp();
    QCOMPARE(s.state, bsNormal);
    s.focusIn();
    QVERIFY(s.focused);
    s.mouseEnter(true);
    // Losing the focus also drops the hover state, although no mouseLeave was called.
    s.focusOut();
    QVERIFY(!s.focused);
    QCOMPARE(s.state, bsNormal);
    s.mouseEnter(true);
    // A click does the same, which is why a button under the pointer reads bsNormal after it was
    // clicked.
    s.clicked();
    QCOMPARE(s.state, bsNormal);
}

void TestUzButton::paintFrameBevelAndGradient()
{
    const QSize size(90, 27);
    const TuqButtonLook look = schemeLook(csNeoSilver);
    // The three values are state, enabled and focused.
    const QImage image = paintToImage(size, look, {bsNormal, true, false});
    const QColor border = bgr(0x626262), light = bgr(0xF7F7F7), dark = bgr(0xC0C0C0);
    for (const QPoint p : {QPoint(0, 0), QPoint(89, 0), QPoint(0, 26), QPoint(89, 26), QPoint(45, 0), QPoint(45, 26)})
        QCOMPARE(pixel(image, p.x(), p.y()), border);
    QCOMPARE(pixel(image, 1, 1), light);
    // The left light line runs down to row 25, so the dark bottom line starts only at column 2.
    QCOMPARE(pixel(image, 1, 25), light);
    QCOMPARE(pixel(image, 45, 1), light);
    QCOMPARE(pixel(image, 88, 1), dark); // the dark line starts on the light one's last pixel
    QCOMPARE(pixel(image, 88, 24), dark);
    QCOMPARE(pixel(image, 45, 25), dark);
    QCOMPARE(pixel(image, 2, 25), dark);
    // Inside the bevel, every row carries its gradient colour.
    for (int y = 2; y <= 24; ++y)
        QCOMPARE(pixel(image, 45, y), gradientRowColor(bgr(0xFFFFFF), bgr(0xE2E2E2), y, 27));

    // With both switches off, the face colour must fill the pixels where the bevel lines were.
    TuqButtonLook flat = look;
    flat.gradient = false;
    flat.ctl3D = false;
    const QImage plain = paintToImage(size, flat, {bsNormal, true, false});
    QCOMPARE(pixel(plain, 1, 1), bgr(0xFFFFFF));
    QCOMPARE(pixel(plain, 45, 24), bgr(0xFFFFFF));
    QCOMPARE(pixel(plain, 88, 25), bgr(0xFFFFFF));
}

void TestUzButton::paintFocusAndDisabled()
{
    const QSize size(90, 27);
    const TuqButtonLook look = schemeLook(csNeoSilver);
    const QImage focused = paintToImage(size, look, {bsNormal, true, true});
    const QColor focus = bgr(0xFF0000);
    // The focus frame lies 3 pixels in from each edge: columns 3 and 90 - 1 - 3 = 86, rows 3 and
    // 27 - 1 - 3 = 23. The points (4, 4) and (87, 24) below show that it spreads neither inwards
    // nor outwards.
    for (const QPoint p : {QPoint(3, 3), QPoint(86, 3), QPoint(3, 23), QPoint(86, 23), QPoint(45, 3)})
        QCOMPARE(pixel(focused, p.x(), p.y()), focus);
    QVERIFY(pixel(focused, 4, 4) != focus);
    QVERIFY(pixel(focused, 87, 24) != focus);
    QVERIFY(pixel(paintToImage(size, look, {bsNormal, true, false}), 3, 3) != focus);

    // Disabled wins over the pressed state.
    const QImage disabled = paintToImage(size, look, {bsDown, false, false});
    QCOMPARE(pixel(disabled, 0, 0), bgr(0x808080));
    QCOMPARE(pixel(disabled, 1, 1), bgr(0xFFFFFF));
    QCOMPARE(pixel(disabled, 88, 10), bgr(0xD2D2D2));
    QCOMPARE(pixel(disabled, 45, 2), gradientRowColor(bgr(0xEEEEEE), bgr(0xFFFFFF), 2, 27));

    const QImage over = paintToImage(size, look, {bsOver, true, false});
    QCOMPARE(pixel(over, 0, 0), bgr(0xFF0000));
}

void TestUzButton::paintPressedMovesCaption()
{
    // A scheme without a gradient: apart from the caption the inside is one even light colour, so
    // the ink search finds only letters.
    TuqButtonLook look = schemeLook(csSilver);
    const QSize size(90, 27);
    const QImage normal = paintToImage(size, look, {bsNormal, true, false}, QStringLiteral("Go"));
    const QImage pressed = paintToImage(size, look, {bsDown, true, false}, QStringLiteral("Go"));
    const QRect inside(4, 4, 82, 19);
    const int top = firstInkRow(normal, inside);
    // Also rules out -1, since top + 1 would then be 0 and prove nothing.
    QVERIFY(top > 0);
    QCOMPARE(firstInkRow(pressed, inside), top + 1);
    QCOMPARE(pixel(pressed, 45, 2), bgr(0xD3D3D3));
}

void TestUzButton::paintLineBreakFromTop()
{
    const TuqButtonLook look = schemeLook(csSilver);
    const QSize size(90, 60);
    const QRect area(2, 2, 86, 56);
    const int oneLine = firstInkRow(paintToImage(size, look, {}, QStringLiteral("One")), area);
    const int broken = firstInkRow(paintToImage(size, look, {}, QStringLiteral("One\r\nTwo")), area);
    // The centred line starts well down in the 60 rows, below 15, while a broken caption starts
    // near row 1, where captionRect puts its top.
    QVERIFY2(oneLine > 15, qPrintable(QString::number(oneLine)));
    QVERIFY2(broken >= 1 && broken < 8, qPrintable(QString::number(broken)));
}

void TestUzButton::paintTransparentGlyph()
{
    // A 10 x 10 glyph: green with a red square in the middle; its bottom-left pixel is green.
    QImage glyphImage(10, 10, QImage::Format_RGB32);
    glyphImage.fill(Qt::green);
    for (int y = 3; y < 7; ++y)
        for (int x = 3; x < 7; ++x)
            glyphImage.setPixel(x, y, qRgb(255, 0, 0));
    TuqButtonLook look = schemeLook(csSilver);
    look.glyph = QPixmap::fromImage(glyphImage);
    const QSize size(40, 30);
    // No caption: the glyph is centred at (15, 10).
    QImage image = paintToImage(size, look, {});
    // This is the glyph's own top-left pixel, green in the image. The bottom-left pixel's colour
    // counts as transparent, so the face shows through.
    QCOMPARE(pixel(image, 15, 10), bgr(0xE0E0E0));
    QCOMPARE(pixel(image, 19, 14), QColor(Qt::red));

    look.transparentGlyph = false;
    image = paintToImage(size, look, {});
    QCOMPARE(pixel(image, 15, 10), QColor(Qt::green));

    image = paintToImage(size, look, {bsDown, true, false});
    // Pressed, the glyph moves to (16, 11) and uncovers the pressed face here.
    QCOMPARE(pixel(image, 15, 10), bgr(0xD3D3D3));
    QCOMPARE(pixel(image, 16, 11), QColor(Qt::green));
}

void TestUzButton::mouseClick()
{
    QWidget window;
    auto *button = new TuqButton(&window);
    button->setCaption(QStringLiteral("Click"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy clicks(button, &TuqButton::clicked);

    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(button->statePressed(), bsDown);
    QVERIFY(button->hasFocus());
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(10, 10));
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(button->statePressed(), bsNormal);

    // Released outside: no click.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(200, 10));
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(button->statePressed(), bsNormal);

    // The right button does not click.
    QTest::mouseClick(button, Qt::RightButton, {}, QPoint(10, 10));
    QCOMPARE(clicks.size(), 1);
}

void TestUzButton::spaceAndEnter()
{
    QWidget window;
    auto *button = new TuqButton(&window);
    button->setCaption(QStringLiteral("Keys"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    button->setFocus();
    QSignalSpy clicks(button, &TuqButton::clicked);

    QTest::keyPress(button, Qt::Key_Space);
    QCOMPARE(button->statePressed(), bsDown);
    QCOMPARE(clicks.size(), 0);
    // Held down: the key repeats, still no click until it is let go.
    QTest::keyEvent(QTest::Release, button, Qt::Key_Space, Qt::NoModifier, -1);
    // A release that carries the auto-repeat flag, built by hand. It comes after the real one,
    // which made the click, and must not add another, so the count after both is 1.
    QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QCoreApplication::sendEvent(button, &repeatRelease);
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(button->statePressed(), bsNormal);

    // Enter clicks on the press, unlike Space, which waits for the release. Key_Return is the main
    // key, Key_Enter the one on the keypad.
    QTest::keyPress(button, Qt::Key_Return);
    QCOMPARE(clicks.size(), 2);
    QTest::keyPress(button, Qt::Key_Enter);
    QCOMPARE(clicks.size(), 3);
    QTest::keyClick(button, Qt::Key_A);
    QCOMPARE(clicks.size(), 3);
}

void TestUzButton::accelerator()
{
    QWidget window;
    auto *edit = new QLineEdit(&window);
    auto *button = new TuqButton(&window);
    button->move(0, 40);
    button->setCaption(QStringLiteral("&Go"));
    window.show();
    // Shortcuts in Qt need an active window, so waiting for exposure is not enough.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    edit->setFocus();
    QSignalSpy clicks(button, &TuqButton::clicked);

    // A plain letter is text for the edit field; only Alt alone makes it an accelerator.
    QTest::keyClick(edit, Qt::Key_G);
    QCOMPARE(clicks.size(), 0);
    QTest::keyClick(edit, Qt::Key_G, Qt::AltModifier | Qt::ControlModifier);
    QCOMPARE(clicks.size(), 0);
    QTest::keyClick(edit, Qt::Key_G, Qt::AltModifier);
    QCOMPARE(clicks.size(), 1);

    button->setEnabled(false);
    QTest::keyClick(edit, Qt::Key_G, Qt::AltModifier);
    QCOMPARE(clicks.size(), 1);

    // A new caption brings its own accelerator.
    button->setEnabled(true);
    button->setCaption(QStringLiteral("&Stop"));
    QTest::keyClick(edit, Qt::Key_G, Qt::AltModifier);
    // Both keys are tried before the count: had Alt+G stayed alive, it would be 3.
    QTest::keyClick(edit, Qt::Key_S, Qt::AltModifier);
    QCOMPARE(clicks.size(), 2);
}

void TestUzButton::defaultAndCancelKeys()
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *edit = new QLineEdit;
    auto *ok = new TuqButton;
    auto *cancel = new TuqButton;
    layout->addWidget(edit);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    ok->setDefault(true);
    cancel->setCancel(true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    edit->setFocus();
    QSignalSpy okClicks(ok, &TuqButton::clicked);
    QSignalSpy cancelClicks(cancel, &TuqButton::clicked);

    // Sent to the edit field, which is not a button: the default one answers for the window.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(okClicks.size(), 1);
    QTest::keyClick(edit, Qt::Key_Escape);
    QCOMPARE(cancelClicks.size(), 1);
    // Esc with a modifier is not the cancel key.
    QTest::keyClick(edit, Qt::Key_Escape, Qt::ShiftModifier);
    QCOMPARE(cancelClicks.size(), 1);

    // The focused button takes Enter itself.
    cancel->setFocus();
    QTest::keyClick(cancel, Qt::Key_Return);
    QCOMPARE(cancelClicks.size(), 2);
    QCOMPARE(okClicks.size(), 1);

    // A button that cannot take the focus does not answer.
    edit->setFocus();
    ok->setEnabled(false);
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(okClicks.size(), 1);
    // Enabled again, so that being hidden is the only reason left for no answer.
    ok->setEnabled(true);
    ok->hide();
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(okClicks.size(), 1);
}

void TestUzButton::modalResult()
{
    QDialog dialog;
    auto *button = new TuqButton(&dialog);
    button->setModalResult(QDialog::Accepted);
    QSignalSpy finished(&dialog, &QDialog::finished);
    // open() returns at once; exec() would block the test in its own event loop.
    dialog.open();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));

    // A click handler may take the result back; the dialog stays.
    auto keep = connect(button, &TuqButton::clicked, &dialog, [&] { dialog.setResult(0); });
    // The handler puts 0 into the dialog's result during the click. That can only keep it open if
    // the button stores its own result before it emits clicked and looks at the dialog's again
    // afterwards.
    button->click();
    QVERIFY(dialog.isVisible());
    QCOMPARE(finished.size(), 0);
    disconnect(keep);

    // Without the handler the same click closes the dialog, and finished carries the button's
    // result.
    button->click();
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toInt(), int(QDialog::Accepted));
    QVERIFY(!dialog.isVisible());
}

QTEST_MAIN(TestUzButton)
#include "tst_uzButton.moc"
