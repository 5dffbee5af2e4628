/*
 * Tests TickingLabel against ElidedLabel and QFontMetrics::elidedText: the same text must look the
 * same on screen, be cut at the same character and, on a tick, repaint little more than the digits
 * that changed. runningLine builds the texts, and Pair holds both labels in one window and grabs
 * their pixels from the screen. shownLabel and PaintRegions serve the tests that watch the paints
 * of a single label. Order matters there: the earlier texts are set and their events processed
 * before the filter is installed, so that the recorded paints belong to the measured text.
 */
#include "platform/widgets/TickingLabel.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The running line of a period begun at 9:00:00, seconds after it began.
QString runningLine(const QString &task, int secs)
{
    // Pads to two digits, 7 becoming 07. While the hours stay below 100, all lines for one task
    // are equally long, so characters can be compared index by index between ticks.
    const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    // Counted from midnight: 3600 secs make 36000, shown as 10:00:00 with 01:00:00 elapsed. The
    // hour is not wrapped at 24.
    const int now = 9 * 3600 + secs;
    return QStringLiteral("Task: ") + task + QStringLiteral(" - Begin: 09:00:00 - ") + two(now / 3600) + QLatin1Char(':')
           + two(now / 60 % 60) + QLatin1Char(':') + two(now % 60) + QStringLiteral(" - ") + two(secs / 3600)
           + QLatin1Char(':') + two(secs / 60 % 60) + QLatin1Char(':') + two(secs % 60) + QLatin1Char(' ');
}

// The region of every paint a widget gets.
class PaintRegions : public QObject
{
public:
    QRegion painted;
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint) {
            // Regions add up over several paint events, in the watched widget's own coordinates,
            // so a tick painted in parts is still seen whole.
            painted += static_cast<QPaintEvent *>(e)->region();
            ++paints;
        }
        // False lets the event go on to the widget, which still paints itself.
        return false;
    }
};

// The same text in an ElidedLabel and a TickingLabel of one size, one above the other in a window,
// as the screen shows them.
struct Pair
{
    QWidget window;
    // Created without a parent; addWidget in the constructor hands both labels to the window,
    // which deletes them.
    ElidedLabel *elided = new ElidedLabel;
    TickingLabel *ticking = new TickingLabel;

    Pair(int width, Qt::Alignment alignment, const QPalette &palette, const QFont &font = QFont())
    {
        window.setPalette(palette);
        window.setFont(font);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        for (QLabel *label : {static_cast<QLabel *>(elided), static_cast<QLabel *>(ticking)}) {
            label->setAlignment(alignment);
            label->setAutoFillBackground(true);
            // Equal sizes let the two grabs be compared pixel by pixel.
            label->setFixedSize(width, 20);
            layout->addWidget(label);
        }
        window.show();
    }
    void setText(const QString &text)
    {
        elided->setText(text);
        ticking->setText(text);
    }
    // What the screen holds, not a fresh paint: parts repainted after each text must add up.
    QImage shown(QLabel *label) const
    {
        QCoreApplication::processEvents();   // the pending repaint
        // Grabs only the label's own rectangle and brings both images to one format, since images
        // of different formats compare unequal.
        return QGuiApplication::primaryScreen()
            ->grabWindow(window.winId(), label->x(), label->y(), label->width(), label->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
};

bool hasInk(const QImage &image)
{
    // Takes the top left pixel as the background and looks for one that differs, so a uniform or
    // empty image has no ink.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return true;
    return false;
}

QPalette darkPalette()
{
    QPalette p;
    p.setColor(QPalette::Window, QColor(0x20, 0x22, 0x26));
    p.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe0));
    return p;
}

// A running line 600 px wide, alone in a shown window.
TickingLabel *shownLabel(QWidget &window)
{
    // The window owns the label, so the returned pointer is good only as long as the caller's
    // window lives.
    auto *label = new TickingLabel(QString(), &window);
    label->setAutoFillBackground(true);
    label->setGeometry(0, 0, 600, 20);
    window.resize(600, 20);
    window.show();
    return label;
}

} // namespace

class tst_TickingLabel : public QObject
{
    Q_OBJECT
private slots:
    void showsWhatElidedLabelShows_data();
    void showsWhatElidedLabelShows();
    void elidesAtEveryWidthAsElidedLabel();
    void aTickRepaintsTheTimeAlone();
    void aTickRepaintsTheChangedDigitsAlone_data();
    void aTickRepaintsTheChangedDigitsAlone();
    void emptyAndPlainSetTextShowTheText();
};

void tst_TickingLabel::showsWhatElidedLabelShows_data()
{
    QTest::addColumn<QString>("task");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QFont>("font");
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const int right = Qt::AlignRight | Qt::AlignVCenter;
    const QFont system;
    // What the main window's and the status bar's fonts become.
    const QFont window(QStringLiteral("Liberation Sans"), 9);
    const QFont bar(QStringLiteral("Liberation Sans"), 8);
    QTest::newRow("fits") << "Build" << 600 << left << false << system;
    QTest::newRow("fits, dark") << "Build" << 600 << left << true << system;
    QTest::newRow("fits, right") << "Build" << 600 << right << false << system;
    QTest::newRow("fits, window font") << "Build" << 600 << left << false << window;
    QTest::newRow("fits, bar font, right, dark") << "Build" << 400 << right << true << bar;
    QTest::newRow("kerned name with digits") << "AVATAR To Ty 11 Y." << 600 << left << false << system;
    QTest::newRow("kerned name, window font") << "AVATAR To Ty 11 Y." << 600 << left << false << window;
    QTest::newRow("cut in the time") << "Build" << 220 << left << false << system;
    QTest::newRow("cut in the time, right, dark") << "Build" << 230 << right << true << system;
    QTest::newRow("cut in the time, bar font, right") << "Build" << 200 << right << false << bar;
    QTest::newRow("long name cut") << QString(60, QLatin1Char('N')) << 300 << left << false << system;
    QTest::newRow("long name cut, right") << QString(60, QLatin1Char('W')) << 300 << right << false << system;
    QTest::newRow("long name cut, window font, dark") << QString(60, QLatin1Char('W')) << 300 << left << true << window;
    QTest::newRow("hebrew name") << QStringLiteral(u"\u05e9\u05dc\u05d5\u05dd") << 600 << left << false << system;
    QTest::newRow("arabic name cut") << QStringLiteral(u"\u0645\u0634\u0631\u0648\u0639 \u0643\u0628\u064a\u0631") << 150 << left
                                     << false << system;
    QTest::newRow("marks in the name") << QStringLiteral(u"Cafe\u0301 \u0915\u094d\u0937\u093f") << 600 << left << false << system;
    QTest::newRow("too narrow for the ellipsis") << "Build" << 4 << left << false << system;
}

void tst_TickingLabel::showsWhatElidedLabelShows()
{
    QFETCH(QString, task);
    QFETCH(int, width);
    QFETCH(int, alignment);
    QFETCH(bool, dark);
    QFETCH(QFont, font);
    Pair pair(width, Qt::Alignment(alignment), dark ? darkPalette() : QPalette(), font);
    QVERIFY(QTest::qWaitForWindowExposed(&pair.window));
    // Ticks across a minute and an hour: each repaints its part only, and the screen still
    // holds what a whole repaint would show.
    for (int secs : {3597, 3598, 3599, 3600, 3601}) {
        // From 3599 to 3600 the line goes from 09:59:59 and 00:59:59 to 10:00:00 and 01:00:00,
        // eleven digits in one tick; the steps around it change one digit in each time.
        const QString text = runningLine(task, secs);
        pair.setText(text);
        QCOMPARE(pair.ticking->text(), text);
        QCOMPARE(pair.ticking->shownText(), pair.elided->shownText());
        QCOMPARE(pair.ticking->isElided(), pair.elided->isElided());
        const QImage expected = pair.shown(pair.elided);
        // Two blank images would compare equal. This makes sure that the reference has ink
        // whenever some text is shown, and none when the whole text was cut away.
        QCOMPARE(hasInk(expected), !pair.elided->shownText().isEmpty());
        // The grab is taken again until it matches or the time runs out, which leaves the window
        // system time to show the repaint; the expected image stays fixed.
        QTRY_COMPARE(pair.shown(pair.ticking), expected);
    }
}

// QFontMetrics::elidedText is the rule: the ticking label follows it to the character.
void tst_TickingLabel::elidesAtEveryWidthAsElidedLabel()
{
    TickingLabel label;
    label.setFixedHeight(20);
    for (const QFont &font : {QFont(), QFont(QStringLiteral("Liberation Sans"), 8)}) {
        label.setFont(font);
        for (const QString &task : {QStringLiteral("Build"), QStringLiteral("Write the yearly report")}) {
            const QString text = runningLine(task, 4000);
            const int full = label.fontMetrics().horizontalAdvance(text);
            // Starts at zero, where nothing fits, and goes 8 px past the full advance, so both cut
            // and uncut text are covered.
            for (int width = 0; width <= full + 8; ++width) {
                label.setFixedWidth(width);
                // One second earlier comes first: 3999 gives 01:06:39 and 4000 gives 01:06:40, so
                // the text under test arrives as a tick at this width, not as a fresh text.
                label.setText(runningLine(task, 3999));
                label.setText(text);
                QCOMPARE(label.shownText(), label.fontMetrics().elidedText(text, Qt::ElideRight, width));
            }
        }
    }
}

void tst_TickingLabel::aTickRepaintsTheTimeAlone()
{
    QWidget window;
    TickingLabel *label = shownLabel(window);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    label->setText(runningLine(QStringLiteral("Build"), 10));
    label->setText(runningLine(QStringLiteral("Build"), 11));
    QCoreApplication::processEvents();
    const int steadyEnd = label->fontMetrics().horizontalAdvance(QStringLiteral("Task: Build - Begin: 09:00:00 - "));
    const int textEnd = label->fontMetrics().horizontalAdvance(runningLine(QStringLiteral("Build"), 12));

    PaintRegions spy;
    label->installEventFilter(&spy);
    label->setText(runningLine(QStringLiteral("Build"), 12));
    QTRY_COMPARE(spy.paints, 1);
    // The bounding rectangle is enough here, since only the outer edges are checked; gaps between
    // the changed parts are left to the next test.
    const QRect painted = spy.painted.boundingRect();
    // From where the time of day starts (give or take a glyph's reach) to the end of the text.
    QVERIFY2(painted.left() > steadyEnd - label->fontMetrics().height() - 1, qPrintable(QString::number(painted.left())));
    QVERIFY(painted.right() < textEnd + 2 * label->fontMetrics().height());

    // The same text again paints nothing.
    spy.paints = 0;
    label->setText(runningLine(QStringLiteral("Build"), 12));
    // Gives a repaint, had one been requested, the chance to arrive; without this the count would
    // be zero either way.
    QCoreApplication::processEvents();
    QCOMPARE(spy.paints, 0);
}

void tst_TickingLabel::aTickRepaintsTheChangedDigitsAlone_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    // In the line for Build the time of day takes characters 32 to 39, counted from 0, and the
    // elapsed time 43 to 50, so this row changes characters 39 and 50 only.
    QTest::newRow("a second") << 11 << 12;
    QTest::newRow("ten seconds") << 19 << 20;
    QTest::newRow("a minute") << 59 << 60;
    // All six digits of 09:59:59 change, but only five of 00:59:59, as its first hour digit stays
    // 0.
    QTest::newRow("an hour") << 3599 << 3600;
}

// Both times in the line change each second: the repaint covers the digits that changed in each,
// not the unchanged text between them.
void tst_TickingLabel::aTickRepaintsTheChangedDigitsAlone()
{
    QFETCH(int, from);
    QFETCH(int, to);
    QWidget window;
    TickingLabel *label = shownLabel(window);
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QString before = runningLine(QStringLiteral("Build"), from), after = runningLine(QStringLiteral("Build"), to);
    label->setText(runningLine(QStringLiteral("Build"), from - 1));
    label->setText(before);
    QCoreApplication::processEvents();

    PaintRegions spy;
    label->installEventFilter(&spy);
    label->setText(after);
    QTRY_VERIFY(spy.paints > 0);
    QCoreApplication::processEvents();
    const QFontMetrics metrics = label->fontMetrics();
    const int reach = metrics.height() / 2;   // how far past its advance a glyph's ink may go
    QRegion allowed;
    QCOMPARE(after.size(), before.size());
    for (qsizetype i = 0; i < after.size(); ++i)
        if (after.at(i) != before.at(i)) {
            // A digit's box runs from the advance of the text before it to the advance with the
            // digit included. This holds for a left to right line that starts at the label's left
            // edge.
            const int left = metrics.horizontalAdvance(after.left(i)), right = metrics.horizontalAdvance(after.left(i + 1));
            const QRect digit(left, 0, right - left, label->height());
            // Checked against the bare box: the widened one could be met by the repaint of a
            // neighbouring digit alone.
            QVERIFY2(spy.painted.intersects(digit), qPrintable(QString::number(i)));
            allowed += digit.adjusted(-reach, 0, reach, 0);
        }
    QVERIFY2((spy.painted - allowed).isEmpty(),
             qPrintable(QStringLiteral("painted %1 px outside the changed digits").arg((spy.painted - allowed).boundingRect().width())));
}

// QLabel's own setText and clear, reached through a QLabel pointer, still show the new text.
void tst_TickingLabel::emptyAndPlainSetTextShowTheText()
{
    Pair pair(600, Qt::AlignLeft | Qt::AlignVCenter, QPalette());
    QVERIFY(QTest::qWaitForWindowExposed(&pair.window));
    pair.setText(runningLine(QStringLiteral("Build"), 1));
    pair.setText(runningLine(QStringLiteral("Build"), 2));
    QLabel *asLabel = pair.ticking;
    // QLabel::setText is not virtual, so QLabel's own version runs here. The task changes as well,
    // so the new text differs from the old one long before the times.
    asLabel->setText(runningLine(QStringLiteral("Test"), 3));
    pair.elided->setText(runningLine(QStringLiteral("Test"), 3));
    QTRY_COMPARE(pair.shown(pair.ticking), pair.shown(pair.elided));
    asLabel->clear();
    pair.elided->clear();
    QTRY_COMPARE(pair.shown(pair.ticking), pair.shown(pair.elided));
    pair.setText(QString());
    // No events run between the empty text and this one, so the screen goes from blank to the new
    // line in one step.
    pair.setText(runningLine(QStringLiteral("Test"), 4));
    QTRY_COMPARE(pair.shown(pair.ticking), pair.shown(pair.elided));
}

QTEST_MAIN(tst_TickingLabel)
#include "tst_TickingLabel.moc"
