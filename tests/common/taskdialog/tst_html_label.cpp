// The HTML label: sizes, text rectangle, painting colours, transparency, links and storage.
#include "common/taskdialog/KW.HTML.BaseCtrls.h"
#include "tests/common/taskdialog/htmlfakemeasurer.h"
#include "tests/support/Screenshots.h"

#include <QMouseEvent>
#include <QPushButton>
#include <QtTest>

namespace {

// A size in pixels does not depend on the screen's DPI. With the fake measurer, 11 pixels give a
// line height of 11 + 2 = 13.
QFont PixelFont(int px, bool bold = false)
{
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

// Needs one exact match, so blended glyph edges do not count and the text must be large enough to
// have solid pixels. Both ends are inclusive, as QRect::right() and bottom() are, and the area
// must lie inside the image.
bool HasPixel(const QImage &img, const QRect &area, const QColor &c)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (img.pixelColor(x, y) == c)
                return true;
    return false;
}

} // namespace

class TestHtmlLabel : public QObject
{
    Q_OBJECT

    FakeMeasurer measurer;

    // A label on a parent, measured with the fake measurer: "ab" is 13 x 13.
    std::unique_ptr<QWidget> parent;
    // Owned by parent through the Qt object tree, so it is never deleted directly.
    TKWCustomHTMLLabel *label = nullptr;

    // With fake set to false the label keeps its own measurer and real fonts, which the painting
    // tests need. The fake one is a member of the test class and so outlives the label.
    void MakeLabel(bool fake = true)
    {
        parent = std::make_unique<QWidget>();
        parent->resize(300, 200);
        label = new TKWCustomHTMLLabel(parent.get());
        if (fake)
            label->Render()->SetMeasurer(&measurer);
        label->setFont(PixelFont(11));
    }
    QImage Grab(QWidget *w) { return w->grab().toImage().convertToFormat(QImage::Format_RGB32); }

private slots:
    // Runs after each test, failed ones included. Resetting the parent deletes the label, so the
    // raw pointer is cleared with it.
    void cleanup()
    {
        parent.reset();
        label = nullptr;
    }

    // Nothing is laid out while either the width or the height is 0. The first usable size
    // produces two items, the line itself and the run "ab".
    void zeroSizeWaitsForASize()
    {
        MakeLabel();
        parent->show();
        label->resize(0, 40);
        label->SetCaption("ab");
        QCOMPARE(label->Render()->Data()->ItemCount(), 0);
        label->resize(100, 0);
        QCOMPARE(label->Render()->Data()->ItemCount(), 0);
        label->resize(100, 40);
        QCOMPARE(label->Render()->Data()->ItemCount(), 2);
    }

    void autoSizeAddsThePadding()
    {
        MakeLabel();
        label->SetCaption("ab");
        label->SetAutoSize(true);
        // The text is 2 * 6 + 1 = 13 wide and 13 high, and a padding of 1 on each side makes 15. A
        // left padding of 5 then gives 5 + 13 + 1 = 19, without another call to SetAutoSize.
        QCOMPARE(label->size(), QSize(15, 15));
        label->Padding()->SetLeft(5);
        QCOMPARE(label->size(), QSize(19, 15));
    }

    void autoSizeWithRealFonts()
    {
        MakeLabel(false);
        label->setFont(PixelFont(20));
        label->SetCaption("Hello <b>world</b>");
        label->SetAutoSize(true);
        // Real glyph sizes vary with the installed fonts, so the text is only checked against
        // lower bounds. The padding of 1 on each side is exact.
        const QSize text = label->Render()->Data()->TextSize();
        QVERIFY(text.width() > 50 && text.height() >= 20);
        QCOMPARE(label->size(), text + QSize(2, 2));
    }

    // The label is 100 x 60 with a padding of 1, so the untouched directions run from 1 to 99 and
    // from 1 to 59. Alignment changes only the horizontal edges and layout only the vertical ones:
    // "bottom" starts at 60 - 13 = 47 and still ends at 59.
    void textRectangle_data()
    {
        QTest::addColumn<int>("alignment");
        QTest::addColumn<int>("layout");
        QTest::addColumn<QRect>("rect"); // left, top, right, bottom with exclusive edges as x, y, w, h
        QTest::newRow("left top") << int(taLeftJustify) << int(tlTop) << QRect(1, 1, 98, 58);
        QTest::newRow("centred vertically") << int(taLeftJustify) << int(tlCenter) << QRect(1, 25, 98, 11);
        QTest::newRow("bottom") << int(taLeftJustify) << int(tlBottom) << QRect(1, 47, 98, 12);
        QTest::newRow("right") << int(taRightJustify) << int(tlTop) << QRect(88, 1, 11, 58);
        QTest::newRow("centre") << int(taCenter) << int(tlTop) << QRect(44, 1, 11, 58);
    }
    void textRectangle()
    {
        QFETCH(int, alignment);
        QFETCH(int, layout);
        QFETCH(QRect, rect);
        MakeLabel();
        label->resize(100, 60);
        label->SetCaption("ab");
        // The enums travel through the data table as plain ints and are cast back here.
        label->SetAlignment(TAlignment(alignment));
        label->SetLayout(TTextLayout(layout));
        QCOMPARE(label->GetTextRect().ToQRect(), rect);
    }

    void textRectangleOfAnAutoSizingLabelKeepsThePadding()
    {
        MakeLabel();
        label->SetCaption("ab");
        label->SetAutoSize(true);
        // The rectangle is the whole 15 x 15 label, not one reduced by the padding as in the
        // fixed-size cases above.
        QCOMPARE(label->GetTextRect(), (KWRect{0, 0, 15, 15}));
    }

    // Large bold letters guarantee solid pixels for the exact colour match. The two corners show
    // the background, and the left 60 pixels hold the start of the first, plain run.
    void paintsItsColours()
    {
        MakeLabel(false);
        label->resize(200, 60);
        label->setFont(PixelFont(28, true));
        label->SetColor(clWhite);
        label->SetFontColor(clRed);
        label->SetCaption("HHH <a href=x>HHH</a> <font color=#00ff00>HHH</font>");
        QImage img = Grab(label);
        QCOMPARE(img.pixelColor(0, 0), QColor(Qt::white));
        QCOMPARE(img.pixelColor(199, 59), QColor(Qt::white));
        QVERIFY(HasPixel(img, QRect(0, 0, 60, 60), QColor(Qt::red)));
        QVERIFY(HasPixel(img, img.rect(), QColor(Qt::blue)));
        QVERIFY(HasPixel(img, img.rect(), QColor(Qt::green)));

        label->setEnabled(false);
        img = Grab(label);
        // A disabled label draws plain text in this contrast-adjusted grey instead of its font
        // colour.
        const QColor grey = ToQColor(ContrastColor(clGrayText, 0));
        QVERIFY(HasPixel(img, QRect(0, 0, 60, 60), grey));
        QVERIFY(!HasPixel(img, img.rect(), QColor(Qt::red)));
        // Links keep their colour, and so do runs with their own font colours.
        QVERIFY(!HasPixel(img, img.rect(), QColor(Qt::blue)));
        // Colour numbers are in BGR order, so 0xFF0000 is blue and 0x00FF00 is green. Both hues
        // stay recognisable but pass through ContrastColor, which is why pure blue is gone.
        QVERIFY(HasPixel(img, img.rect(), ToQColor(ContrastColor(0xFF0000, 0))));
        QVERIFY(HasPixel(img, img.rect(), ToQColor(ContrastColor(0x00FF00, 0))));
    }

    void paintsEveryKindOfItem()
    {
        MakeLabel(false);
        label->resize(260, 200);
        label->SetColor(clWhite);
        TKWImageList images;
        QImage img(6, 6, QImage::Format_RGB32);
        img.fill(Qt::magenta);
        images.Add(img);
        label->SetImageList(&images);
        label->SetCaption("<body bgcolor=#f0f0f0 bordercolor=black>x<sub>2</sub> y<sup>3</sup>"
                          "<ol><li>first<li>second</ol><ul><li>bullet</ul><hr>"
                          "<img src=index:0 transparent=solid> <input type=checkbox checked=true> "
                          "<input type=radio name=r> <control vclclass=TButton caption=Go width=40 height=20>"
                          "<p align=right><font bgcolor=yellow>right</font>");
        const QImage out = Grab(label);
        // The picture is saved only when a path is given; the checks below do not depend on it.
        if (const QString shot = ScreenshotPath(QStringLiteral("html-items.png")); !shot.isEmpty())
            QVERIFY(out.save(shot));
        QVERIFY(HasPixel(out, out.rect(), QColor(Qt::magenta)));
        QVERIFY(HasPixel(out, out.rect(), QColor(Qt::yellow)));
        QVERIFY(HasPixel(out, out.rect(), ToQColor(clBtnShadow)));
        // List items become "- " whatever the list type, and line ends are \r\n. The image, the
        // inputs and the control add no text, so only the three blanks between them remain.
        QCOMPARE(label->PlainText(), QString("x2 y3- first- second- bullet\r\n\r\n\r\n   \r\n\r\nright"));
        // The control tag creates a real child widget with the caption and size from its
        // attributes. isHidden() is asked because isVisible() would be false under a parent that
        // was never shown.
        auto *button = label->findChild<QPushButton *>();
        QVERIFY(button);
        QCOMPARE(button->text(), QString("Go"));
        QVERIFY(!button->isHidden());
        QCOMPARE(button->size(), QSize(40, 20));
    }

    // The parent is grabbed, not the label, so that what lies behind can show through. The label
    // covers x 10 to 109 and y 10 to 49, which puts (100, 45) inside it but away from the "x".
    void transparency()
    {
        MakeLabel(false);
        QPalette pal = parent->palette();
        pal.setColor(QPalette::Window, QColor(0, 128, 0));
        parent->setPalette(pal);
        parent->setAutoFillBackground(true);
        label->setGeometry(10, 10, 100, 40);
        label->SetColor(clWhite);
        label->SetCaption("x");
        label->SetTransparent(true);
        QImage img = Grab(parent.get());
        QCOMPARE(img.pixelColor(100, 45), QColor(0, 128, 0));
        label->SetTransparent(false);
        img = Grab(parent.get());
        QCOMPARE(img.pixelColor(100, 45), QColor(Qt::white));
    }

    // A link whose target is the name of a storage item switches the label to that item and is not
    // reported. Any other target shows the not-found item and is passed to OnLinkClick.
    void storageLinks()
    {
        MakeLabel();
        label->resize(200, 40);
        TKWHTMLStorage storage;
        storage.Items()->Add()->SetText("<a href=Second>ab</a>");
        storage.Items()->Add()->SetName("Second");
        storage.Items()->Items(1)->SetText("second text");
        storage.Items()->Add()->SetText("not found");
        label->SetStorage(&storage);
        label->SetStorageItemNotFoundIndex(2);
        QStringList reported;
        QList<QPair<int, int>> changed;
        label->OnLinkClick = [&](TKWCustomHTMLLabel *, const QString &href) { reported << href; };
        label->OnStorageItemChanged = [&](TKWCustomHTMLLabel *, int o, int n) { changed << qMakePair(o, n); };
        QCOMPARE(label->PlainText(), QString("ab"));

        // The link run sits at 0..13 of the text, which starts after the padding of 1.
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
        QCOMPARE(label->StorageItemIndex(), 1);
        QCOMPARE(label->PlainText(), QString("second text"));
        QVERIFY(reported.isEmpty());
        QCOMPARE(changed, (QList<QPair<int, int>>{{0, 1}}));

        label->LinkClicked("Nowhere");
        QCOMPARE(label->StorageItemIndex(), 2);
        QCOMPARE(reported, QStringList({"Nowhere"}));

        // Editing the item on display must reach the label without selecting it again.
        storage.Items()->Items(2)->SetText("changed");
        QCOMPARE(label->PlainText(), QString("changed"));
    }

    void linksShowTheHandAndReportClicks()
    {
        MakeLabel();
        label->resize(200, 40);
        label->SetCaption("<a href=http://example.com>ab</a> cd");
        QStringList reported;
        int clicks = 0;
        label->OnLinkClick = [&](TKWCustomHTMLLabel *, const QString &href) { reported << href; };
        label->OnClick = [&](TKWCustomHTMLLabel *) { ++clicks; };
        // Moves are sent straight to the label, so no shown window or real pointer is needed. The
        // text ends near x = 30, so (6, 6) is on the link and (60, 6) is beside all text.
        QMouseEvent over(QEvent::MouseMove, QPointF(6, 6), QPointF(6, 6), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(label, &over);
        QCOMPARE(label->cursor().shape(), Qt::PointingHandCursor);
        QMouseEvent away(QEvent::MouseMove, QPointF(60, 6), QPointF(60, 6), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(label, &away);
        QCOMPARE(label->cursor().shape(), Qt::ArrowCursor);
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(6, 6));
        QCOMPARE(reported, QStringList({"http://example.com"}));
        // A click on a link goes to OnLinkClick only; OnClick fires just for the click outside the
        // text.
        QCOMPARE(clicks, 0);
        QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, QPoint(150, 30));
        QCOMPARE(clicks, 1);
    }

    // With HTML off, tags are ordinary characters, both in the plain text and in the HTML text.
    void plainCaption()
    {
        MakeLabel();
        label->SetIsHTML(false);
        label->SetCaption("<b>x</b>");
        QCOMPARE(label->PlainText(), QString("<b>x</b>"));
        QCOMPARE(label->GetHTMLText(), QString("<b>x</b>"));
    }

    void ownFontStopsFollowingTheParent()
    {
        MakeLabel();
        parent->setFont(PixelFont(15));
        label->setFont(PixelFont(9));
        // The label has had its own font since the previous line, so this change must not reach
        // it. The negative default height of -9 stands for 9 pixels.
        parent->setFont(PixelFont(30));
        QCOMPARE(label->font().pixelSize(), 9);
        QCOMPARE(label->Render()->Data()->FDefaultHeight, -9);
    }
};

// QTEST_MAIN supplies the application object that widgets need. The moc file follows because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestHtmlLabel)
#include "tst_html_label.moc"
