/*
 * These tests cover a clock face on which the time is picked with mouse and keys. The free
 * functions for angles, rounding, key steps, hour carry, colours and layout are checked from
 * tables or single calls. The widget tests then send events to a clock that is never shown, at
 * points worked out from its own layout, and compare the resulting time and the number of signals.
 * A test that clicks on the face has to resize the clock before it asks for a point.
 */
#include "app/controls/brindleclock.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <cmath>

class tst_brindleclock : public QObject
{
    Q_OBJECT
private slots:
    void hourFromPoint_data();
    void hourFromPoint();
    void minuteFromPoint_data();
    void minuteFromPoint();
    void restriction_data();
    void restriction();
    void hourOfPick_data();
    void hourOfPick();
    void keys_data();
    void keys();
    void dragAcrossTwelve_data();
    void dragAcrossTwelve();
    void colourConversions_data();
    void colourConversions();
    void settingTimeKeepsWholeMinutes();
    void leftClickSetsHourInTheCurrentHalf();
    void fastRightDragCarriesTheHour();
    void ctrlRightClickRestricts();
    void amClickInMorningStillReportsSetTime();
    void layoutKeepsFaceAboveTheButtons();
};

namespace {
const QPoint c(100, 100);

// The point at the given angle (degrees clockwise from 12) and distance from c.
QPoint at(double degrees, double length = 50)
{
    // Sine gives x and cosine gives y because the angle starts at 12 and runs clockwise; y is
    // subtracted since screen coordinates grow downwards. Rounding to whole pixels shifts the
    // angle a little: at(192) becomes the offset (-10, 49), which is about 191.5 degrees.
    const double a = degrees * 3.14159265358979323846 / 180.0;
    return QPoint(c.x() + int(std::lround(length * std::sin(a))),
                  c.y() - int(std::lround(length * std::cos(a))));
}

// Takes the button that caused the event and the buttons held as separate values, because a move
// during a drag has no causing button but still has one held. Delivery is immediate, so the time
// can be checked on the next line.
void sendMouse(QWidget *w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, mods);
    QCoreApplication::sendEvent(w, &e);
}

QPoint facePoint(TuqClock &clock, double degrees)
{
    const TClockLayout l = clock.currentLayout();
    const double a = degrees * 3.14159265358979323846 / 180.0;
    // At 70 percent of the radius the point lies well inside the face. The layout is read on each
    // call, so it follows the current size.
    const double r = l.Radius * 0.7;
    return QPoint(l.Center.x() + int(std::lround(r * std::sin(a))),
                  l.Center.y() - int(std::lround(r * std::cos(a))));
}
} // namespace

void tst_brindleclock::hourFromPoint_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("hour");
    QTest::newRow("straight up") << at(0) << 12;
    // Each hour owns 30 degrees centred on its mark: 12 reaches from 345 to 15 degrees, so 14
    // still gives 12 and 15.2 gives 1.
    QTest::newRow("just clockwise of 12") << at(14) << 12;
    QTest::newRow("15 degrees") << at(15.2) << 1;
    QTest::newRow("44 degrees") << at(44) << 1;
    QTest::newRow("just counter-clockwise of 12") << at(346) << 12;
    QTest::newRow("three o'clock") << at(90) << 3;
    QTest::newRow("straight below") << at(180) << 6;
    // The centre has no angle; it counts as straight up, which is 12 here and 0 for minutes.
    QTest::newRow("centre") << c << 12;
}

void tst_brindleclock::hourFromPoint()
{
    QFETCH(QPoint, point);
    QFETCH(int, hour);
    QCOMPARE(HourFromPoint(c, point), hour);
}

void tst_brindleclock::minuteFromPoint_data()
{
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<int>("minute");
    QTest::newRow("straight up") << at(0) << 0;
    QTest::newRow("centre") << c << 0;
    QTest::newRow("straight below") << at(180) << 30;
    QTest::newRow("quarter") << at(90) << 15;
    // A minute spans 6 degrees and is rounded, not cut off: the pixel for 192 degrees lies at
    // about 191.5, or 31.9 minutes, and must give 32.
    QTest::newRow("32 minutes") << at(192) << 32;
    // 358 degrees is nearer to minute 60 than to 59, and 60 is reported as 0.
    QTest::newRow("last half sector") << at(358) << 0;
    QTest::newRow("before last half sector") << at(356) << 59;
}

void tst_brindleclock::minuteFromPoint()
{
    QFETCH(QPoint, point);
    QFETCH(int, minute);
    QCOMPARE(MinuteFromPoint(c, point), minute);
}

void tst_brindleclock::restriction_data()
{
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("expected");
    QTest::newRow("32 by 5") << 32 << 5 << 30;
    QTest::newRow("33 by 5") << 33 << 5 << 35;
    // The nearest multiple of 5 is 60, which wraps to 0. The function returns a minute only, so
    // nothing here moves the hour on.
    QTest::newRow("58 by 5 wraps to 0") << 58 << 5 << 0;
    QTest::newRow("7 by 15") << 7 << 15 << 0;
    QTest::newRow("8 by 15") << 8 << 15 << 15;
    QTest::newRow("step 1 keeps") << 41 << 1 << 41;
}

void tst_brindleclock::restriction()
{
    QFETCH(int, minute);
    QFETCH(int, step);
    QFETCH(int, expected);
    QCOMPARE(RestrictMinute(minute, step), expected);
}

void tst_brindleclock::hourOfPick_data()
{
    QTest::addColumn<int>("hour12");
    QTest::addColumn<bool>("pm");
    QTest::addColumn<int>("hour");
    // On the face 12 acts as hour 0 of its half and PM adds 12, so 12 gives 12 in PM and 0 in AM,
    // while 1 in PM gives 13.
    QTest::newRow("12 in PM") << 12 << true << 12;
    QTest::newRow("1 in PM") << 1 << true << 13;
    QTest::newRow("12 in AM") << 12 << false << 0;
    QTest::newRow("11 in AM") << 11 << false << 11;
}

void tst_brindleclock::hourOfPick()
{
    QFETCH(int, hour12);
    QFETCH(bool, pm);
    QFETCH(int, hour);
    QCOMPARE(HourOfPick(hour12, pm), hour);
}

void tst_brindleclock::keys_data()
{
    QTest::addColumn<QTime>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QTime>("to");
    QTest::newRow("PageUp wraps") << QTime(23, 30) << int(Qt::Key_PageUp) << QTime(0, 30);
    QTest::newRow("PageDown wraps") << QTime(0, 10) << int(Qt::Key_PageDown) << QTime(23, 10);
    QTest::newRow("Down wraps") << QTime(0, 0) << int(Qt::Key_Down) << QTime(23, 59);
    QTest::newRow("Up wraps") << QTime(23, 59) << int(Qt::Key_Up) << QTime(0, 0);
    QTest::newRow("Up within hour") << QTime(9, 59) << int(Qt::Key_Up) << QTime(10, 0);
    // An invalid time is the answer for a key that does not change the clock.
    QTest::newRow("other key") << QTime(9, 0) << int(Qt::Key_Left) << QTime();
}

void tst_brindleclock::keys()
{
    QFETCH(QTime, from);
    QFETCH(int, key);
    QFETCH(QTime, to);
    QCOMPARE(ClockKeyTime(from, key), to);
    // Rows with a valid result are repeated on a real widget, to check that its key handling
    // agrees with ClockKeyTime.
    if (to.isValid()) {
        TuqClock clock;
        clock.SetTime(from);
        QTest::keyClick(&clock, Qt::Key(key));
        QCOMPARE(clock.Time(), to);
    }
}

void tst_brindleclock::dragAcrossTwelve_data()
{
    QTest::addColumn<int>("last");
    QTest::addColumn<int>("minute");
    QTest::addColumn<int>("step");
    // The step follows the shorter way round the face: 55 to 5 is ten minutes forward through 12,
    // so +1, and 5 to 50 is fifteen back, so -1. Minute 0 belongs to the hour that begins there,
    // so 50 to 0 steps on but 5 to 0 does not step back.
    QTest::newRow("50 to 0 forward") << 50 << 0 << 1;
    QTest::newRow("55 jumps to 5") << 55 << 5 << 1;
    QTest::newRow("5 back to 50") << 5 << 50 << -1;
    QTest::newRow("0 back to 55") << 0 << 55 << -1;
    QTest::newRow("5 to 0 stays") << 5 << 0 << 0;
    QTest::newRow("29 to 31 at six") << 29 << 31 << 0;
    QTest::newRow("31 to 29 at six") << 31 << 29 << 0;
    QTest::newRow("no move") << 20 << 20 << 0;
}

void tst_brindleclock::dragAcrossTwelve()
{
    QFETCH(int, last);
    QFETCH(int, minute);
    QFETCH(int, step);
    QCOMPARE(DragHourStep(last, minute), step);
}

void tst_brindleclock::colourConversions_data()
{
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<int>("h");
    QTest::addColumn<int>("s");
    QTest::addColumn<int>("l");
    QTest::addColumn<QColor>("back");
    // Hue, saturation and lightness run on a scale of 240: pure blue, at 240 of 360 degrees, has
    // hue 160, and the grey of 240 in 255 has lightness 226. Greys report hue and saturation 0.
    QTest::newRow("red") << QColor(255, 0, 0) << 0 << 240 << 120 << QColor(255, 0, 0);
    QTest::newRow("button face") << QColor(240, 240, 240) << 0 << 0 << 226 << QColor(240, 240, 240);
    // The way back divides the hue by 239: blue picks up a little red.
    QTest::newRow("blue") << QColor(0, 0, 255) << 160 << 240 << 120 << QColor(4, 0, 255);
    QTest::newRow("black") << QColor(0, 0, 0) << 0 << 0 << 0 << QColor(0, 0, 0);
}

void tst_brindleclock::colourConversions()
{
    QFETCH(QColor, colour);
    QFETCH(int, h);
    QFETCH(int, s);
    QFETCH(int, l);
    QFETCH(QColor, back);
    int hh, ss, ll;
    ColorToHSL240(colour, hh, ss, ll);
    QCOMPARE(QList<int>({hh, ss, ll}), QList<int>({h, s, l}));
    QCOMPARE(HSL240ToColor(hh, ss, ll), back);
    // An amount beyond the scale must stop at black or white for each colour instead of wrapping
    // round.
    QCOMPARE(DarkenColor(colour, 300), QColor(0, 0, 0));
    QCOMPARE(LightenColor(colour, 300), QColor(255, 255, 255));
    // The weight is in 255ths and belongs to the first colour: white at 153 over black gives 153,
    // where the reverse would give 102.
    QCOMPARE(BlendColors(QColor(255, 255, 255), QColor(0, 0, 0), 153), QColor(153, 153, 153));
}

void tst_brindleclock::settingTimeKeepsWholeMinutes()
{
    TuqClock clock;
    QSignalSpy changed(&clock, &TuqClock::OnChange);
    clock.SetTime(QDateTime(QDate(2021, 3, 5), QTime(14, 37, 45)));
    QCOMPARE(clock.Time(), QTime(14, 37));
    QVERIFY(clock.TimeIsPM());
    QCOMPARE(changed.count(), 1);
    // Both calls come down to the 14:37 already set, so no further change may be signalled;
    // seconds are dropped before the comparison.
    clock.SetTime(QTime(14, 37));
    clock.SetTime(QTime(14, 37, 45));
    QCOMPARE(changed.count(), 1);
}

void tst_brindleclock::leftClickSetsHourInTheCurrentHalf()
{
    TuqClock clock;
    clock.resize(200, 240);
    clock.SetTime(QTime(15, 20));
    QSignalSpy setTime(&clock, &TuqClock::OnSetTime);
    // Five degrees is the 12 sector, and as 15:20 is in the afternoon it means noon. The minutes
    // stay at 20. After the switch to 9:20 below, the same sector gives 0:20.
    QTest::mouseClick(&clock, Qt::LeftButton, {}, facePoint(clock, 5));
    QCOMPARE(clock.Time(), QTime(12, 20));
    QTest::mouseClick(&clock, Qt::LeftButton, {}, facePoint(clock, 30));
    QCOMPARE(clock.Time(), QTime(13, 20));
    QCOMPARE(setTime.count(), 2);
    clock.SetTime(QTime(9, 20));
    QTest::mouseClick(&clock, Qt::LeftButton, {}, facePoint(clock, 0));
    QCOMPARE(clock.Time(), QTime(0, 20));
}

void tst_brindleclock::fastRightDragCarriesTheHour()
{
    TuqClock clock;
    clock.resize(200, 240);
    clock.SetTime(QTime(10, 50));
    // 300 degrees is minute 50, the time already set, so the press changes nothing but gives the
    // drag its starting minute.
    sendMouse(&clock, QEvent::MouseButtonPress, facePoint(clock, 300), Qt::RightButton, Qt::RightButton);
    QCOMPARE(clock.Time(), QTime(10, 50));
    // One jump from 50 to 5 past: the hand crossed 12 without ever showing 0.
    sendMouse(&clock, QEvent::MouseMove, facePoint(clock, 30), Qt::NoButton, Qt::RightButton);
    QCOMPARE(clock.Time(), QTime(11, 5));
    // Going back over 12 must take the hour back as well, so the drag ends where it began.
    sendMouse(&clock, QEvent::MouseMove, facePoint(clock, 300), Qt::NoButton, Qt::RightButton);
    QCOMPARE(clock.Time(), QTime(10, 50));
    // The spy starts only now, so the count of one covers the release alone and not the press or
    // the moves.
    QSignalSpy setTime(&clock, &TuqClock::OnSetTime);
    sendMouse(&clock, QEvent::MouseButtonRelease, facePoint(clock, 300), Qt::RightButton, Qt::NoButton);
    QCOMPARE(clock.Time(), QTime(10, 50));
    QCOMPARE(setTime.count(), 1);
}

void tst_brindleclock::ctrlRightClickRestricts()
{
    TuqClock clock;
    clock.resize(200, 240);
    clock.SetTime(QTime(8, 0));
    // Six degrees per minute puts this click at minute 33, which Ctrl rounds to 35. The click at
    // 58 rounds to 0 and leaves the hour at 8, and without Ctrl 33 is kept.
    QTest::mouseClick(&clock, Qt::RightButton, Qt::ControlModifier, facePoint(clock, 6 * 33));
    QCOMPARE(clock.Time(), QTime(8, 35));
    QTest::mouseClick(&clock, Qt::RightButton, Qt::ControlModifier, facePoint(clock, 6 * 58));
    QCOMPARE(clock.Time(), QTime(8, 0));
    QTest::mouseClick(&clock, Qt::RightButton, {}, facePoint(clock, 6 * 33));
    QCOMPARE(clock.Time(), QTime(8, 33));
}

void tst_brindleclock::amClickInMorningStillReportsSetTime()
{
    TuqClock clock;
    clock.resize(200, 240);
    clock.SetTime(QTime(9, 15));
    QSignalSpy setTime(&clock, &TuqClock::OnSetTime);
    const TClockLayout l = clock.currentLayout();
    QTest::mouseClick(&clock, Qt::LeftButton, {}, l.AMRect.center());
    QCOMPARE(clock.Time(), QTime(9, 15));
    // OnSetTime reports that the user made a pick, even when the time stays the same, so it cannot
    // be used as a sign of change.
    QCOMPARE(setTime.count(), 1);
    QTest::mouseClick(&clock, Qt::LeftButton, {}, l.PMRect.center());
    QCOMPARE(clock.Time(), QTime(21, 15));
    QTest::mouseClick(&clock, Qt::LeftButton, {}, l.AMRect.center());
    QCOMPARE(clock.Time(), QTime(9, 15));
    QCOMPARE(setTime.count(), 3);
}

void tst_brindleclock::layoutKeepsFaceAboveTheButtons()
{
    // The buttons keep 5 pixels from the left and lower edges: 124 + 21 + 5 is the height of 150.
    // PM starts at 44, which is 5 + 34 + 5.
    const TClockLayout l = ClockLayout(QSize(140, 150), 17, 20, 20);
    QCOMPARE(l.TimeRect, QRect(0, 0, 140, 21));
    QCOMPARE(l.AMRect, QRect(5, 124, 34, 21));
    QCOMPARE(l.PMRect.left(), 44);
    // The integer division gives 46, so the centre lies at y 70. The radius is also 46, although
    // half the width would allow 70.
    QCOMPARE(l.Center, QPoint(70, 24 + 93 / 2));
    QCOMPARE(l.Radius, 46);   // limited by the height left between strip and buttons
    QVERIFY(l.ClockRect.bottom() < l.AMRect.top() - 5);
}

QTEST_MAIN(tst_brindleclock)
#include "tst_brindleclock.moc"
