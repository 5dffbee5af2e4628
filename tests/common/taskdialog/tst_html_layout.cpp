// Measuring, line layout, hit testing, painting helpers and the exact numeric rules behind them.
#include "common/taskdialog/KW.HTML.Render.h"
#include "tests/common/taskdialog/htmlfakemeasurer.h"

#include <QImage>
#include <QPainter>
#include <QtTest>

class TestHtmlLayout : public QObject
{
    Q_OBJECT

    FakeMeasurer measurer;
    // Rebuilt for each test, so spacing values set by one data row cannot leak into the next.
    std::unique_ptr<TKWHTMLRender> render;

    // Without wrapping, and with a huge width, lines end only where the markup says so. The result
    // belongs to render, so read what you need before parsing again.
    TKWHTMLData *Parse(const QString &text, int maxWidth = 10000, bool wrap = false)
    {
        render->PrepareText(text, maxWidth, wrap);
        return render->Data();
    }
    // Each line is represented by one line-break item that carries the line's height, so this
    // lists the heights from top to bottom.
    static QList<int> LineHeights(const TKWHTMLData *d)
    {
        QList<int> h;
        for (int i = 0; i < d->ItemCount(); ++i)
            if (d->Item(i)->IsLineBreak())
                h << d->Item(i)->FHeight;
        return h;
    }

private slots:
    void init()
    {
        render = std::make_unique<TKWHTMLRender>();
        render->SetMeasurer(&measurer);
    }
    void cleanup() { render.reset(); }

    // The actual values are computed while the table is built; the test function only compares
    // them. The first column stays empty because the row name describes the rule.
    void numericRules_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<int>("actual");
        QTest::addColumn<int>("expected");
        QTest::newRow("MulDiv rounds") << "" << MulDiv(2, 96, 72) << 3;
        QTest::newRow("MulDiv half away from zero") << "" << MulDiv(1, 3, 2) << 2;
        // -1 * 3 / 2 is -1.5, which goes to -2, away from zero.
        QTest::newRow("MulDiv negative half") << "" << MulDiv(-1, 3, 2) << -2;
        QTest::newRow("MulDiv by zero") << "" << MulDiv(5, 1, 0) << -1;
        // The product is 10 to the power of 10 and does not fit 32 bits, so the intermediate
        // result must be wider.
        QTest::newRow("MulDiv wide product") << "" << MulDiv(100000, 100000, 100000) << 100000;
        // Ties go to the even neighbour, so 0.5 gives 0 while 1.5 and 2.5 both give 2. MulDiv
        // above rounds ties differently, so the two cannot be swapped.
        QTest::newRow("round half to even 0.5") << "" << RoundHalfEven(0.5) << 0;
        QTest::newRow("round half to even 1.5") << "" << RoundHalfEven(1.5) << 2;
        QTest::newRow("round half to even 2.5") << "" << RoundHalfEven(2.5) << 2;
        QTest::newRow("round half to even -1.5") << "" << RoundHalfEven(-1.5) << -2;
        QTest::newRow("round 2.6") << "" << RoundHalfEven(2.6) << 3;
        QTest::newRow("int with blanks") << "" << StrToIntDef(" 12", 0) << 12;
        QTest::newRow("int with sign") << "" << StrToIntDef("+5", 0) << 5;
        QTest::newRow("int dollar hex") << "" << StrToIntDef("$1F", 0) << 31;
        // The fallback -7 cannot be mistaken for a parsed value. Text that is only partly a
        // number, or out of range, yields the fallback as a whole.
        QTest::newRow("x is no number") << "" << StrToIntDef("x41", -7) << -7;
        QTest::newRow("trailing text") << "" << StrToIntDef("12a", -7) << -7;
        QTest::newRow("too large") << "" << StrToIntDef("99999999999", -7) << -7;
        QTest::newRow("lowest int") << "" << StrToIntDef("-2147483648", 0) << int(-2147483648LL);
        QTest::newRow("luminance white") << "" << ColorLuminance(clWhite) << 252;
        QTest::newRow("luminance red") << "" << ColorLuminance(clRed) << 126;
        // Half of 255 - 109 is 73, and 109 + 73 = 182. Darkening by 50 moves the same 73 the other
        // way to 36, not to half of 109.
        QTest::newRow("lighten 50") << "" << LightenColor(RGBColor(109, 109, 109), 50) << int(RGBColor(182, 182, 182));
        QTest::newRow("darken 50") << "" << DarkenColor(RGBColor(109, 109, 109), 50) << int(RGBColor(36, 36, 36));
        // Against black the result equals lightening by 50, and against white it equals darkening
        // by 50.
        QTest::newRow("contrast on black lightens") << "" << ContrastColor(RGBColor(109, 109, 109), 0) << int(RGBColor(182, 182, 182));
        QTest::newRow("contrast on white darkens") << "" << ContrastColor(RGBColor(109, 109, 109), clWhite) << int(RGBColor(36, 36, 36));
        QTest::newRow("BGR layout") << "" << int(RGBColor(1, 2, 3)) << 0x030201;
    }
    void numericRules()
    {
        QFETCH(int, actual);
        QFETCH(int, expected);
        QCOMPARE(actual, expected);
    }

    void widths()
    {
        TKWHTMLData *d = Parse("<b>x</b>yy");
        QCOMPARE(int(d->Item(1)->FWidth), 8);   // bold 7 + 1
        QCOMPARE(int(d->Item(2)->FWidth), 13);  // 12 + 1
        QCOMPARE(int(d->Item(0)->FWidth), 21);  // the line
        // An item without text is still 1 wide, from the same extra pixel that each run gets.
        TKWHTMLItem empty(d);
        QCOMPARE(empty.GetWidth(), 1);
        QCOMPARE(d->TextSize(), QSize(21, 13));
    }

    void lineHeights_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<int>("lineGap");
        QTest::addColumn<int>("lineSpacing");
        QTest::addColumn<QList<int>>("heights");
        QTest::addColumn<int>("textHeight");
        QTest::newRow("one line") << "a" << 0 << 0 << QList<int>{13} << 13;
        // The second br closes a line without text, which still has the full height of 13: 3 * 13
        // = 39.
        QTest::newRow("two br make an empty line") << "a<br><br>b" << 0 << 0 << QList<int>{13, 13, 13} << 39;
        QTest::newRow("br at the end") << "a<br>" << 0 << 0 << QList<int>{13, 13} << 26;
        // The gap is part of the line height, 13 + 2 = 15, and is added once more to the text
        // height, 15 + 2 = 17.
        QTest::newRow("line gap counted twice in the size") << "a" << 2 << 0 << QList<int>{15} << 17;
        // Line spacing replaces the natural height of 13 here; it is not added to it.
        QTest::newRow("line spacing") << "a<br>b" << 0 << 20 << QList<int>{20, 20} << 40;
        QTest::newRow("superscript") << "a<sup>b</sup>" << 0 << 0 << QList<int>{18} << 18;
        QTest::newRow("subscript") << "a<sub>b</sub>" << 0 << 0 << QList<int>{13} << 13;
        QTest::newRow("image") << "a<img src=x width=4 height=30>" << 0 << 0 << QList<int>{30} << 30;
        QTest::newRow("check box") << "<input type=checkbox>" << 0 << 0 << QList<int>{17} << 17;
    }
    void lineHeights()
    {
        QFETCH(QString, markup);
        QFETCH(int, lineGap);
        QFETCH(int, lineSpacing);
        QFETCH(QList<int>, heights);
        QFETCH(int, textHeight);
        // Both values must be set before parsing, since PrepareText does the layout; they survive
        // the new text.
        render->Data()->FLineGap = lineGap;
        render->Data()->FLineSpacing = lineSpacing;
        TKWHTMLData *d = Parse(markup);
        QCOMPARE(LineHeights(d), heights);
        QCOMPARE(d->TextSize().height(), textHeight);
    }

    void baselines()
    {
        // Superscript: descent 3 - 11/2 < 3, so the line keeps the plain run's descent.
        TKWHTMLData *d = Parse("a<sup>b</sup>");
        QCOMPARE(static_cast<TKWHTMLBreakItem *>(d->Item(0))->BaseLineOffset(), 3);
        // The lowered run needs more room below the baseline, so the offset grows from 3 to 5.
        d = Parse("a<sub>b</sub>");
        QCOMPARE(static_cast<TKWHTMLBreakItem *>(d->Item(0))->BaseLineOffset(), 5);
    }

    void lineStart_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("lineWidth");
        QTest::addColumn<int>("area");
        QTest::addColumn<int>("x");
        // Alignment 0 is left, 1 is centre and 2 is right. Left alignment returns the indent of 7
        // whatever the area.
        QTest::newRow("left uses the indent") << 0 << 40 << 100 << 7;
        // 100 - 40 leaves 60, less one pixel is 59. In an area narrower than the line the free
        // space counts as 0, which gives -1.
        QTest::newRow("right") << 2 << 40 << 100 << 59;
        QTest::newRow("right, narrower area") << 2 << 40 << 30 << -1;
        // Half of the free 60 less one pixel is 29, but a narrower area gives 0 here, not -1 as
        // with right alignment.
        QTest::newRow("centre") << 1 << 40 << 100 << 29;
        QTest::newRow("centre, narrower area") << 1 << 40 << 30 << 0;
    }
    void lineStart()
    {
        QFETCH(int, alignment);
        QFETCH(int, lineWidth);
        QFETCH(int, area);
        QFETCH(int, x);
        // The line needs no owning data; the alignment, width and indent set below are all this
        // test supplies.
        TKWHTMLBreakItem line(nullptr);
        line.FParams = alignment;
        line.FWidth = quint16(lineWidth);
        line.FIndent = 7;
        QCOMPARE(LineStartX(&line, area), x);
    }

    void hitTest_data()
    {
        QTest::addColumn<QString>("markup");
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QString>("hit");
        // "x" is bold (0..8), "yy" follows (8..21); lines are 13 high.
        QTest::newRow("inside first run") << "<b>x</b>yy" << QPoint(3, 5) << "x";
        // Both runs touch x = 8 and the earlier one wins. Right edges count as inside, so 21 still
        // hits and 22 does not, whereas the bottom edge at y = 13 is already outside.
        QTest::newRow("exact right edge hits the first") << "<b>x</b>yy" << QPoint(8, 5) << "x";
        QTest::newRow("next pixel") << "<b>x</b>yy" << QPoint(9, 5) << "yy";
        QTest::newRow("right edge of the line") << "<b>x</b>yy" << QPoint(21, 5) << "yy";
        QTest::newRow("beside") << "<b>x</b>yy" << QPoint(22, 5) << "";
        QTest::newRow("below the text") << "<b>x</b>yy" << QPoint(3, 13) << "";
        QTest::newRow("second line") << "a<br>b" << QPoint(2, 15) << "b";
        // The run is 13 wide in an area of 100, so it starts at about (100 - 13) / 2 = 43. That
        // puts 45 inside and 10 to its left.
        QTest::newRow("centred line") << "<p align=center>ab" << QPoint(45, 5) << "ab";
        QTest::newRow("left of a centred line") << "<p align=center>ab" << QPoint(10, 5) << "";
        // The line is 18 high but the raised run fills only its upper 13 pixels, so y = 3 hits and
        // y = 16 falls below it.
        QTest::newRow("superscript hit high") << "a<sup>b</sup>" << QPoint(10, 3) << "b";
        QTest::newRow("superscript not at the bottom") << "a<sup>b</sup>" << QPoint(10, 16) << "";
        QTest::newRow("list marker is no item") << "<ul><li>a" << QPoint(2, 5) << "";
    }
    void hitTest()
    {
        QFETCH(QString, markup);
        QFETCH(QPoint, point);
        QFETCH(QString, hit);
        TKWHTMLData *d = Parse(markup);
        const TKWHTMLItem *item = ItemAt(d, point, QPoint(0, 0), KWRect{0, 0, 100, 100});
        // A miss gives a null string, which compares equal to the empty text in the table.
        QCOMPARE(item ? item->Text() : QString(), hit);
        if (item)
            QVERIFY(!item->IsLineBreak());
    }

    // The source point scrolls the text: y = 2 on screen plus 13 is 15 in the text, which lies in
    // the second line.
    void hitTestWithSourcePoint()
    {
        TKWHTMLData *d = Parse("a<br>b");
        const TKWHTMLItem *item = ItemAt(d, QPoint(2, 2), QPoint(0, 13), KWRect{0, 0, 100, 100});
        QVERIFY(item);
        QCOMPARE(item->Text(), QString("b"));
    }

    void gradientBands()
    {
        const KWRect r{0, 0, 20, 30};
        QList<KWGradientBand> bands = GradientBands(clRed, clWhite, false, r, 10);
        QCOMPARE(bands.size(), 10);
        QCOMPARE(bands.first().Color, clRed);
        // Each of the 10 bands is 30 / 10 = 3 high but reaches one pixel into the next, so no gap
        // can show. The last one stops at the rectangle's edge.
        QCOMPARE(bands.first().Rect, (KWRect{0, 0, 20, 4}));
        QCOMPARE(bands.last().Rect, (KWRect{0, 27, 20, 30}));
        // The last band is nine tenths of the way, 255 * 9 / 10 = 229.5, rounded to 230, so the
        // end colour itself is not reached.
        QCOMPARE(bands.last().Color, RGBColor(255, 230, 230));
        bands = GradientBands(clRed, clWhite, true, r, 4);
        // The true flag puts the bands side by side: 20 / 4 = 5 wide plus the pixel of overlap,
        // from 5 to 11.
        QCOMPARE(bands.at(1).Rect, (KWRect{5, 0, 11, 30}));
        // Equal colours, or no end colour, collapse to a single band, even when 0 bands are asked
        // for.
        QCOMPARE(GradientBands(clRed, clRed, false, r, 10).size(), 1);
        QCOMPARE(GradientBands(clRed, clNone, false, r, 0).size(), 1);
        // Starts above the highest channel value, so the first band, white with 255, passes the
        // strictly-darker check.
        int previous = 256;
        for (const KWGradientBand &b : GradientBands(clWhite, clBlack, false, KWRect{0, 0, 1, 255}, 85)) {
            QCOMPARE(RedOf(b.Color), GreenOf(b.Color));
            QCOMPARE(RedOf(b.Color), BlueOf(b.Color));
            QVERIFY(RedOf(b.Color) < previous);
            previous = RedOf(b.Color);
        }
    }

    void etchedLine()
    {
        QImage img(12, 12, QImage::Format_RGB32);
        img.fill(Qt::white);
        {
            // The inner scope ends the painter before the pixels are read.
            QPainter p(&img);
            DrawEtchedLine(p, KWRect{0, 0, 10, 2}, clRed, 1, clBlue);
            DrawEtchedLine(p, KWRect{0, 4, 10, 12}, clRed, 2, clBlue);
        }
        QCOMPARE(img.pixelColor(0, 0), QColor(Qt::red));
        QCOMPARE(img.pixelColor(8, 0), QColor(Qt::red));
        // The thin line stops one pixel before the right edge, while the thick one below also
        // covers x = 9.
        QCOMPARE(img.pixelColor(9, 0), QColor(Qt::white));
        QCOMPARE(img.pixelColor(0, 1), QColor(Qt::blue));
        QCOMPARE(img.pixelColor(9, 5), QColor(Qt::red));
        QCOMPARE(img.pixelColor(9, 6), QColor(Qt::blue));
        QCOMPARE(img.pixelColor(9, 7), QColor(Qt::blue));
        QCOMPARE(img.pixelColor(9, 8), QColor(Qt::white));
    }

    // The left edge of the first list item's text after painting.
    int ListTextLeft(const QString &markup)
    {
        TKWHTMLData *d = Parse(markup);
        // The image is left unfilled because only item positions are read, not pixels.
        QImage img(300, 200, QImage::Format_RGB32);
        QPainter p(&img);
        render->DrawText(p, QPoint(0, 0), KWRect{0, 0, 299, 199}, clNone, KWRect{0, 0, 300, 200});
        for (int i = 0; i < d->ItemCount(); ++i)
            if (d->Item(i)->FItemType == hitLI)
                return d->Item(i)->FLeft;
        return -1;
    }

    void listNumberInTheItemsFont()
    {
        // The number is drawn in the list item's font, whatever run came before it, and a gap
        // follows it.
        const int plain = ListTextLeft("<ol><li>a</ol>");
        // A large bold run in front must not widen the number, so the item text starts at the same
        // x as without it.
        QCOMPARE(ListTextLeft("<font size=7><b>Big</b></font><ol><li>a</ol>"), plain);
        TKWHTMLData *d = Parse("<ol><li>a</ol>");
        const TKWHTMLBreakItem *li = nullptr;
        for (int i = 0; i < d->ItemCount() && !li; ++i)
            if (d->Item(i)->FItemType == hitLI)
                li = static_cast<const TKWHTMLBreakItem *>(d->Item(i));
        QVERIFY(li);
        // The check measures with the Qt font, not with the fake measurer, because the number is
        // really painted. A strict comparison demands a gap after it.
        const QFontMetrics fm(render->QtMeasurer()->Font(ItemFont(li)));
        QVERIFY(plain > li->FIndent + fm.horizontalAdvance(QStringLiteral("1.")));
    }

    void paintedBodyAndRule()
    {
        QImage img(40, 40, QImage::Format_RGB32);
        img.fill(Qt::black);
        // Here dir=v places the gradient bands side by side, so the colour changes along x and is
        // sampled well below the rule.
        Parse("<body bgcolor=red dir=v><hr>");
        {
            QPainter p(&img);
            render->DrawText(p, QPoint(0, 0), KWRect{0, 0, 39, 39}, clNone, KWRect{0, 0, 40, 40});
        }
        // Side by side from red at the left to nearly white at the right.
        QCOMPARE(img.pixelColor(0, 30), QColor(Qt::red));
        // The area ends at 39, exclusive, so 38 is the last painted column.
        QVERIFY(img.pixelColor(38, 30).green() > 230);
        // The rule spans the area: button-shadow line above a button-face line.
        int ruleRow = -1;
        // Searches for the first shadow-coloured row, so the test does not depend on where the
        // line layout puts the rule.
        for (int y = 0; y < 40 && ruleRow < 0; ++y)
            if (img.pixelColor(20, y) == ToQColor(clBtnShadow))
                ruleRow = y;
        QVERIFY(ruleRow >= 0);
        QCOMPARE(img.pixelColor(20, ruleRow + 1), ToQColor(clBtnFace));
        // Painting also records the area it was given in the data.
        QCOMPARE(render->Data()->Rect(), (KWRect{0, 0, 39, 39}));
    }
};

QTEST_MAIN(TestHtmlLayout)
#include "tst_html_layout.moc"
