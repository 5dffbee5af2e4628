// The help popup: tags, word wrap, size and place as pure rules, then the window itself.
#include "common/zyembedhelp.h"
#include "tests/support/Palettes.h"
#include "tests/support/Screenshots.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The point size is fixed at 12, while the family is the application's. The tests therefore
// measure the text with this style and do not expect fixed pixel widths.
HelpPopupStyle defaultStyle()
{
    HelpPopupStyle style;
    style.font = QApplication::font();
    style.font.setPointSize(12);
    return style;
}

// Runs as "text|flags|colour" with flags made of B, I, S, U.
QStringList describe(const QList<HelpPopupRun> &runs)
{
    QStringList out;
    for (const HelpPopupRun &r : runs) {
        QString flags;
        // The letters are appended in a fixed order whatever order the tag had, so <biu> and <uib>
        // would both read BIU.
        if (r.font.bold()) flags += QLatin1Char('B');
        if (r.font.italic()) flags += QLatin1Char('I');
        if (r.font.strikeOut()) flags += QLatin1Char('S');
        if (r.font.underline()) flags += QLatin1Char('U');
        out << r.text + QLatin1Char('|') + flags + QLatin1Char('|') + r.color.name();
    }
    return out;
}

} // namespace

class TestHelpPopup : public QObject
{
    Q_OBJECT
private slots:
    void tags_data();
    void tags();
    void tagsCarryToTheNextLine();
    void wrapping_data();
    void wrapping();
    void sizes();
    void origin_data();
    void origin();
    void rendering();
    void popupClosesAtKeyAndTellsItsComponent();
    void shadowShowsTheScreenBehind();
    void popupClosesAfterItsDelay();
    void newerPopupReplacesOlder();
    void screenshot_data();
    void screenshot();
};

void TestHelpPopup::tags_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<QStringList>("runs");
    // A tag ends the current run and applies to the text after it; <def> goes back to the style's
    // own font and colour. The tags themselves do not appear in the runs.
    QTest::newRow("bold word") << QStringLiteral("a <b>bold<def> c") << false
                               << QStringList{"a ||#000000", "bold|B|#000000", " c||#000000"};
    QTest::newRow("colour, any case") << QStringLiteral("<Red>warm<DEF>") << false << QStringList{"warm||#ff0000"};
    // Letters within one tag add up, but a new tag replaces the earlier styles: after <biu> the
    // <s> leaves strike-out alone.
    QTest::newRow("several styles") << QStringLiteral("<biu>x<s>y") << false << QStringList{"x|BIU|#000000", "y|S|#000000"};
    // A name that is not known, or is empty, acts like <def>. The tag vanishes from the text and
    // the next letters lose the bold.
    QTest::newRow("unknown and empty names clear the style") << QStringLiteral("<b>a<xyz>b<b>c<>d") << false
                               << QStringList{"a|B|#000000", "b||#000000", "c|B|#000000", "d||#000000"};
    // After a lone ">" the following "<" is dropped and "b>" stays as text, so x is not bold. The
    // row pins this behaviour down; a tidier parser would change what existing help texts show.
    QTest::newRow("stray close spoils the tag after it") << QStringLiteral("a > <b>x") << false << QStringList{"a > b>x||#000000"};
    QTest::newRow("unclosed tag is text") << QStringLiteral("1 < 2") << false << QStringList{"1 < 2||#000000"};
    QTest::newRow("plain text shows tags") << QStringLiteral("a <b>b") << true << QStringList{"a <b>b||#000000"};
    QTest::newRow("navy and teal") << QStringLiteral("<navy>n<teal>t") << false << QStringList{"n||#000080", "t||#008080"};
}

void TestHelpPopup::tags()
{
    QFETCH(QString, line);
    QFETCH(bool, plain);
    QFETCH(QStringList, runs);
    HelpPopupStyle style = defaultStyle();
    style.plainText = plain;
    // The state starts with the style's font and black. SplitHelpTags updates it while it walks
    // the line, so each row needs a fresh one.
    HelpTagState state{style.font, Qt::black};
    QCOMPARE(describe(SplitHelpTags(line, state, style)), runs);
}

void TestHelpPopup::tagsCarryToTheNextLine()
{
    const HelpPopupStyle style = defaultStyle();
    HelpTagState state{style.font, Qt::black};
    // The runs are ignored here; the call matters for what it leaves in state. The next line then
    // starts bold without a tag of its own.
    SplitHelpTags(QStringLiteral("<b>first"), state, style);
    QCOMPARE(describe(SplitHelpTags(QStringLiteral("second"), state, style)), QStringList{"second|B|#000000"});
    // A line consisting of a tag alone still changes the state, and the following line is plain
    // again.
    SplitHelpTags(QStringLiteral("<def>"), state, style);
    QCOMPARE(describe(SplitHelpTags(QStringLiteral("third"), state, style)), QStringList{"third||#000000"});
}

void TestHelpPopup::wrapping_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("popupWidth");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("fits") << QStringLiteral("Short help.") << 300 << QStringList{"Short help."};
    // CR LF counts as one break, so no empty line appears between "one" and "two". A CR without LF
    // is kept as a character inside its line.
    QTest::newRow("CR LF, LF; a lone CR stays") << QStringLiteral("one\r\ntwo\nthree\rfour") << 300
                                                << QStringList{"one", "two", "three\rfour"};
    // One empty line instead of none keeps the popup one line high; sizes() relies on the same
    // rule.
    QTest::newRow("empty text is one empty line") << QString() << 300 << QStringList{QString()};
}

void TestHelpPopup::wrapping()
{
    QFETCH(QString, text);
    QFETCH(int, popupWidth);
    QFETCH(QStringList, lines);
    HelpPopupStyle style = defaultStyle();
    style.popupWidth = popupWidth;
    QCOMPARE(LayoutHelpPopup(text, style).lines, lines);
}

void TestHelpPopup::sizes()
{
    HelpPopupStyle style = defaultStyle();
    const QFontMetrics fm(style.font);
    const int lh = fm.height();

    // A short line: twice the margin plus the text, 7 more for the shadow; one line plus 22.
    HelpPopupLayout layout = LayoutHelpPopup(QStringLiteral("Short help."), style);
    // The width is the text plus a margin of 11 on both sides plus 7 for the shadow. The height is
    // the line plus 14 for the margins and 8 for the shadow, together 22.
    QCOMPARE(layout.size, QSize(HelpTextWidth(QStringLiteral("Short help."), style) + 22 + 7, lh + 22));

    // Tags take no room.
    layout = LayoutHelpPopup(QStringLiteral("<b>Short<def> help."), style);
    // Lines keep their tags, because the styles are worked out later when the line is split into
    // runs. Measuring has to skip them, or tagged text would wrap too early.
    QCOMPARE(layout.lines, QStringList{QStringLiteral("<b>Short<def> help.")});

    // An empty text is a small box one line high.
    layout = LayoutHelpPopup(QString(), style);
    // No text leaves the margins and the shadow: 22 + 7 = 29 wide, and still one line high.
    QCOMPARE(layout.size, QSize(29, lh + 22));

    // One long word is broken inside; the popup takes the full width.
    const QString word(120, QLatin1Char('m'));
    layout = LayoutHelpPopup(word, style);
    QVERIFY(layout.lines.size() > 1);
    // Joining the pieces must give back the word, so breaking neither drops a character nor adds a
    // hyphen.
    QCOMPARE(layout.lines.join(QString()), word);
    for (const QString &line : layout.lines)
        QVERIFY(11 + HelpTextWidth(line, style) <= 300 - 11);
    // Wrapped text does not shrink the popup to its longest line: the width is 300 + 11 + 7 = 318.
    QCOMPARE(layout.size.width(), 300 + 11 + 7);

    // Words wrap after a break character, which stays on its line.
    const QString text = QStringLiteral("Enter the hourly rate that this customer pays; it is used for new projects, "
                                        "tasks and periods/invoices alike.");
    layout = LayoutHelpPopup(text, style);
    QVERIFY(layout.lines.size() > 1);
    // Even the space at a break stays at the end of its line, so the joined lines equal the source
    // text.
    QCOMPARE(layout.lines.join(QString()), text);
    // The last line is left out, since it ends where the text ends and not at a break character.
    for (int i = 0; i + 1 < layout.lines.size(); ++i)
        QVERIFY2(QStringLiteral(" !)*+,-./:;=?\\_~").contains(layout.lines.at(i).back()), qPrintable(layout.lines.at(i)));
    QCOMPARE(layout.size.height(), int(layout.lines.size()) * lh + 14 + 8);

    // Fixed width and no shadow.
    style.adjustPopupWidth = false;
    style.showShadow = false;
    layout = LayoutHelpPopup(QStringLiteral("Short help."), style);
    // Without fitting, the width is popupWidth itself, however short the text. Without the shadow,
    // the 7 columns and 8 rows for it disappear and the height is the line plus 14.
    QCOMPARE(layout.size, QSize(300, lh + 14));
}

void TestHelpPopup::origin_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<QPoint>("expected");
    // Half the popup's width of 100 is subtracted from x: 400 - 50 = 350. y is passed through
    // unchanged in all four rows.
    QTest::newRow("centred under the pointer") << QPoint(400, 300) << QPoint(350, 300);
    QTest::newRow("left screen edge: not centred") << QPoint(0, 300) << QPoint(0, 300);
    // Centring would give 30 - 50 = -20, which is raised to 0. The right side has no such limit:
    // 1020 - 50 = 970 lets the popup run to 1070.
    QTest::newRow("near the left edge: kept at 0") << QPoint(30, 300) << QPoint(0, 300);
    QTest::newRow("right edge: may extend past it") << QPoint(1020, 760) << QPoint(970, 760);
}

void TestHelpPopup::origin()
{
    QFETCH(QPoint, point);
    QFETCH(QPoint, expected);
    QCOMPARE(HelpPopupOrigin(point, QSize(100, 50)), expected);
}

void TestHelpPopup::rendering()
{
    HelpPopupStyle style = defaultStyle();
    // A colour found nowhere else in the popup, so a shadow dot cannot be mistaken for the black
    // frame or the text.
    style.shadowColor = QColor(0x20, 0x40, 0x60);
    const HelpPopupLayout layout = LayoutHelpPopup(QStringLiteral("<red>Help"), style);
    const QImage image = RenderHelpPopup(layout, style);
    const int w = image.width(), h = image.height();
    QCOMPARE(image.size(), layout.size);
    QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));                    // frame
    // The shadow takes the last 7 columns and rows outside the frame's corner pixel, so R and B
    // below name the frame's right column and bottom row.
    QCOMPARE(image.pixelColor(w - 7, h - 7), QColor(Qt::black));            // frame's far corner
    QCOMPARE(image.pixelColor(3, 3), style.color);                           // background
    QCOMPARE(image.pixelColor(w - 1, 0).alpha(), 0);                         // beside the shadow: see-through
    const int R = w - 7, B = h - 7;
    QCOMPARE(image.pixelColor(8, B + 2), style.shadowColor);             // dotted shadow below
    // This dot and the next are diagonal neighbours, as in a chequered pattern; the pixels between
    // the dots belong to the background behind the popup.
    QCOMPARE(image.pixelColor(R + 6, B), style.shadowColor);                 // and beside
    QCOMPARE(image.pixelColor(R + 5, B + 1), style.shadowColor);
    // Glyph shapes and smoothing differ between machines, so the test looks for any one clearly
    // red pixel instead of a fixed position. It shows that the <red> tag reached the drawing.
    bool red = false;
    for (int y = 0; y < h && !red; ++y)
        for (int x = 0; x < w && !red; ++x)
            red = image.pixelColor(x, y).red() > 200 && image.pixelColor(x, y).green() < 80;
    QVERIFY(red);
}

void TestHelpPopup::popupClosesAtKeyAndTellsItsComponent()
{
    QWidget form;
    auto *edit = new QLineEdit(&form);
    TqvFormHelp help(&form);
    QStringList log;
    // The text comes in by reference, so the handler can change it before the popup is built. The
    // handler runs before the window shows its message.
    help.OnShow = [&log](TqvFormHelp *, QWidget *, QString &text) { text += QStringLiteral(" (more)"); log << QStringLiteral("show"); };
    help.OnHide = [&log](TqvFormHelp *, QWidget *) { log << QStringLiteral("hide"); };
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    help.ShowHelpPopup(edit, QPoint(200, 200),
                       QStringLiteral("  The project's name.") + QChar(0) + QStringLiteral("hidden  "));
    QPointer<THelpWindow> popup = THelpWindow::Current();
    QVERIFY(popup);
    // The text was cut at the null character, trimmed, and then handed to OnShow: "hidden" and the
    // outer spaces are gone, while the handler's addition is kept whole.
    QCOMPARE(popup->HelpMessage(), QStringLiteral("The project's name. (more)"));
    QVERIFY(popup->isVisible());
    QTest::keyClick(popup, Qt::Key_A);
    // Closing also deletes the popup. The deletion may be left to the event loop, so the test
    // waits for the pointer to become null.
    QTRY_VERIFY(!popup);
    QCOMPARE(log, QStringList({"show", "hide"}));
}

// Without a compositing manager a translucent shadow is black; the popup shows a copy of the screen.
void TestHelpPopup::shadowShowsTheScreenBehind()
{
    QWidget form;
    QPalette pal = form.palette();
    pal.setColor(QPalette::Window, QColor(0x20, 0xC0, 0x40));
    form.setPalette(pal);
    form.setAutoFillBackground(true);
    // The form covers x 100 to 499 and y 100 to 399 on the screen, so a popup opened at (200, 200)
    // has the green behind its top right corner. The edit box is moved down to y = 350, out of the
    // way.
    form.setGeometry(100, 100, 400, 300);
    auto *edit = new QLineEdit(&form);
    edit->move(300, 250);
    TqvFormHelp help(&form);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    help.ShowHelpPopup(edit, QPoint(200, 200), QStringLiteral("The project's name."));
    QPointer<THelpWindow> popup = THelpWindow::Current();
    QVERIFY(popup);
    const QImage shot = popup->grab().toImage();
    const QString path = ScreenshotPath(QStringLiteral("help-popup.png"));
    if (!path.isEmpty())
        QVERIFY(shot.save(path));
    // The top right corner lies in the shadow's band, outside the dots: the form's green shows there.
    const QColor corner = shot.pixelColor(shot.width() - 1, 1);
    // The translucent attribute means that the popup did not use a copy of the screen. The green
    // cannot be in its own pixels then, so the colour check would say nothing.
    if (popup->testAttribute(Qt::WA_TranslucentBackground))
        QSKIP("this platform cannot copy the screen");
    QCOMPARE(corner, QColor(0x20, 0xC0, 0x40));
    popup->close();
}

void TestHelpPopup::popupClosesAfterItsDelay()
{
    QWidget form;
    TqvFormHelp help(&form);
    // The delay is in milliseconds and has to be set before ShowHelp, which opens the popup that
    // uses it.
    help.DelayInterval = 300;
    QElapsedTimer clock;
    clock.start();
    help.ShowHelp(QStringLiteral("Soon gone"));
    QPointer<THelpWindow> popup = THelpWindow::Current();
    QVERIFY(popup);
    QTRY_VERIFY_WITH_TIMEOUT(!popup, 5000);
    // The clock started before the popup opened, so the elapsed time is at least as long as the
    // popup was up; less than 300 means it closed too soon.
    QVERIFY(clock.elapsed() >= 300);
}

void TestHelpPopup::newerPopupReplacesOlder()
{
    QWidget form;
    TqvFormHelp help(&form);
    help.ShowHelp(QStringLiteral("first"));
    QPointer<THelpWindow> first = THelpWindow::Current();
    help.ShowHelp(QStringLiteral("second"));
    // The older popup is deleted through the event loop. Current() is read after that, so the late
    // end of the first popup must not clear the entry of the second.
    QTRY_VERIFY(!first);
    QCOMPARE(THelpWindow::Current()->HelpMessage(), QStringLiteral("second"));
    // Closed here because this class has no cleanup slot to do it between tests.
    THelpWindow::Current()->close();
}

void TestHelpPopup::screenshot_data()
{
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TestHelpPopup::screenshot()
{
    QFETCH(bool, dark);
    PaletteScope palette(dark);
    QWidget form;
    form.setWindowTitle(QStringLiteral("Customers"));
    auto *layout = new QVBoxLayout(&form);
    layout->addWidget(new QLabel(QStringLiteral("Hourly rate:")));
    auto *rate = new QLineEdit(QStringLiteral("85.00"));
    layout->addWidget(rate);
    layout->addStretch();
    form.resize(380, 180);
    form.move(100, 100);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    TqvFormHelp help(&form);
    // The point is the middle of the edit box, just below its last row, in screen coordinates. The
    // popup is centred under it and leaves the box visible.
    help.ShowHelpPopup(rate, rate->mapToGlobal(QPoint(rate->width() / 2, rate->height())),
                       QStringLiteral("<b>Hourly rate<def>\r\nThe rate this customer pays per hour. "
                                      "It is offered for new projects and tasks; <navy>periods<def> keep their own."));
    THelpWindow *popup = THelpWindow::Current();
    QVERIFY(popup);

    const QRect area = form.geometry().united(popup->geometry()).adjusted(-10, -10, 10, 10);
    QImage shot(area.size(), QImage::Format_ARGB32);
    shot.fill(QColor(0x5a, 0x6e, 0x82));
    QPainter painter(&shot);
    // Both pictures are placed by their screen position minus the area's corner, so the popup
    // stands in the image where it stood on the screen.
    painter.drawPixmap(form.geometry().topLeft() - area.topLeft(), form.grab());
    painter.drawImage(popup->geometry().topLeft() - area.topLeft(), popup->Bitmap());
    painter.end();
    const QString path = ScreenshotPath(QStringLiteral("help_popup_%1.png").arg(QLatin1String(QTest::currentDataTag())));
    if (!path.isEmpty())
        QVERIFY(shot.save(path));
    popup->close();
}

// Starts the application object that the popup windows and font metrics need, and runs the slots
// of the class.
QTEST_MAIN(TestHelpPopup)
#include "tst_helppopup.moc"
