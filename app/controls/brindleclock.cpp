/*
 * Shows an analog clock and turns mouse, keyboard and screen reader input into a time of day kept
 * to the minute. The geometry, picking and colour rules are free functions that know nothing of
 * the widget; the event handlers pass them pointer positions and a layout worked out afresh for
 * the current size and font. Each change of the stored time goes through SetTime, which tells
 * accessibility clients, emits OnChange and repaints, while OnSetTime marks a finished choice. A
 * mouse press records the area it began in, moves and the release act only on that area, and the
 * release clears the record.
 */
#include "app/controls/brindleclock.h"

#include "app/controls/FormatDateTime.h"
#include "platform/sql/OleDate.h"
#include "platform/widgets/AccessibleText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

int roundEven(double v)
{
    return int(std::nearbyint(v));   // the default rounding mode rounds halves to even
}

int textHeightOf(const QFontMetrics &fm)
{
    return fm.height() + 2;
}

// Minutes snap to multiples of this while Ctrl is held.
constexpr int kRestrictMinutesBy = 5;

constexpr int kMinutesPerDay = 24 * 60;

// A screen reader meets the clock as a spin box of the minutes of the day: it hears the time as
// the box's text (Orca reads a spin box's shown text over its number) and sets it as a value.
class ClockAccessible : public QAccessibleWidget, public QAccessibleValueInterface, public ReadOnlyAccessibleText
{
public:
    explicit ClockAccessible(TuqClock *clock) : QAccessibleWidget(clock, QAccessible::SpinBox) {}

    TuqClock *clock() const { return static_cast<TuqClock *>(widget()); }

    // The value and text interfaces are separate base subobjects with their own addresses, so each
    // pointer must be converted by static_cast before it becomes void *. Returning plain this
    // would hand the caller the wrong vtable.
    void *interface_cast(QAccessible::InterfaceType t) override
    {
        if (t == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QString text(QAccessible::Text t) const override
    {
        // The value text and the text interface both come from SpokenTime, so a screen reader gets
        // the same wording by either route.
        return t == QAccessible::Value ? clock()->SpokenTime() : QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;   // its text is not typed into
        return s;
    }

    // Value: minutes since midnight.
    QVariant currentValue() const override { return clock()->Time().msecsSinceStartOfDay() / 60000; }
    void setCurrentValue(const QVariant &value) override
    {
        // A number outside the day is pulled to its nearest end: 1500 becomes 1439, which is
        // 23:59. PickTime is used rather than SetTime so that the owner also gets OnSetTime.
        const int minutes = std::clamp(value.toInt(), 0, kMinutesPerDay - 1);
        clock()->PickTime(QTime(minutes / 60, minutes % 60));
    }
    QVariant maximumValue() const override { return kMinutesPerDay - 1; }
    QVariant minimumValue() const override { return 0; }
    QVariant minimumStepSize() const override { return 1; }

    // Text: the time, read only.
    QString shownText() const override { return clock()->SpokenTime(); }
};

// Qt asks the installed factories about objects of all kinds, so anything that is not a TuqClock
// gets nullptr and is left to the others.
QAccessibleInterface *ClockAccessibleFactory(const QString &, QObject *object)
{
    if (auto *clock = qobject_cast<TuqClock *>(object))
        return new ClockAccessible(clock);
    return nullptr;
}

} // namespace

// ---- pure rules ------------------------------------------------------------------------------

TClockLayout ClockLayout(QSize size, int textHeight, int amTextWidth, int pmTextWidth)
{
    // The time strip takes the top and the buttons sit 5 pixels above the bottom; the face gets
    // what lies between. At 140 x 150 with a text height of 16, h is 20, buttonTop 125 and t 95,
    // so the centre is (70, 70), the radius min(65, 47) = 47 and ClockRect starts at (23, 23) with
    // sides of 94.
    const int W = size.width();
    const int H = size.height();
    const int h = textHeight + 4;
    TClockLayout l;
    l.TimeRect = QRect(0, 0, W, h);
    const int buttonTop = H - 5 - h;
    // The extra 14 pixels hold the 13 pixel radio mark and a gap of one; paintRadioButton shifts
    // the caption by the same 14.
    l.AMRect = QRect(5, buttonTop, amTextWidth + 14, h);
    const int amRight = l.AMRect.x() + l.AMRect.width();
    l.PMRect = QRect(amRight + 5, buttonTop, pmTextWidth + 14, h);
    const int timeBottom = l.TimeRect.y() + l.TimeRect.height();
    const int t = buttonTop - timeBottom - 10;
    l.Center = QPoint((W - 10) / 2 + 5, timeBottom + 3 + t / 2);
    l.Radius = qMin((W - 10) / 2, t / 2);
    l.ClockRect = QRect(l.Center.x() - l.Radius, l.Center.y() - l.Radius, 2 * l.Radius,
                        2 * l.Radius);
    return l;
}

// Screen y grows downwards, so dy is negated, and the arguments of atan2 are swapped to measure
// clockwise from the top. A point 10 to the right of the centre gives 90. The centre itself has no
// direction and counts as 0.
double ClockAngle(QPoint center, QPoint p)
{
    const double dx = p.x() - center.x();
    const double dy = p.y() - center.y();
    if (dx == 0 && dy == 0)
        return 0;
    double a = std::atan2(dx, -dy) * 180.0 / kPi;
    if (a < 0)
        a += 360.0;
    // Adding 360 to a tiny negative angle can round to exactly 360, which would break the
    // half-open range.
    return a >= 360.0 ? 0.0 : a;
}

// The inverse of ClockAngle for a given distance: from (70, 70), 90 degrees and length 35 give
// (105, 70). The cosine is subtracted because y grows downwards.
QPoint ClockPoint(QPoint center, double degrees, int length)
{
    const double a = degrees * kPi / 180.0;
    return QPoint(center.x() + roundEven(length * std::sin(a)),
                  center.y() - roundEven(length * std::cos(a)));
}

// Each hour owns the 30 degrees centred on its number, hence the shift by half a sector. An angle
// of 44 gives 1 and 45 gives 2, while 350 gives sector 12, which wraps to 0 and is returned as 12.
int HourFromPoint(QPoint center, QPoint p)
{
    const int h = int(std::floor((ClockAngle(center, p) + 15.0) / 30.0)) % 12;
    return h == 0 ? 12 : h;
}

// The same half-sector shift with 6 degrees a minute: 357 degrees reaches 60 and wraps to minute
// 0.
int MinuteFromPoint(QPoint center, QPoint p)
{
    return int(std::floor((ClockAngle(center, p) + 3.0) / 6.0)) % 60;
}

// Rounds to the nearest step rather than down: with step 5, minute 57 is 11.4 steps and gives 55,
// while 58 is 11.6 steps and gives 60, returned as 0. The bound on step keeps the division 60 /
// step away from zero.
int RestrictMinute(int minute, int step)
{
    step = qBound(1, step, 60);
    const int m = roundEven(minute / 60.0 * (60 / step)) * step;
    return m == 60 ? 0 : m;
}

// Twelve begins each half of the day instead of ending it: 12 AM is hour 0, 12 PM is hour 12, and
// 3 PM is 15.
int HourOfPick(int hour12, bool pm)
{
    if (pm)
        return hour12 == 12 ? 12 : hour12 + 12;
    return hour12 == 12 ? 0 : hour12;
}

QTime AdjustTime(QTime t, qint64 deltaMinutes)
{
    const qint64 day = 24 * 60;
    // The remainder of a negative number is negative in C++, so a day is added and the remainder
    // taken again. From 00:10, a change of -30 gives -20, then 1420, which is 23:40.
    const qint64 m = ((t.hour() * 60 + t.minute() + deltaMinutes) % day + day) % day;
    return QTime(int(m / 60), int(m % 60));
}

QTime ClockKeyTime(QTime t, int key)
{
    switch (key) {
    case Qt::Key_PageUp: return AdjustTime(t, 60);
    case Qt::Key_PageDown: return AdjustTime(t, -60);
    case Qt::Key_Up: return AdjustTime(t, 1);
    case Qt::Key_Down: return AdjustTime(t, -1);
    default: return QTime();
    }
}

// From 58 to 3 the difference of -55 becomes 5 and reaches 63, a step of 1; from 3 to 58 it
// becomes -5 and reaches -2, a step of -1. A jump of exactly half a turn counts as clockwise, so
// 40 to 10 also adds an hour.
int DragHourStep(int lastMinute, int minute)
{
    int delta = minute - lastMinute;   // the shorter way round, -29..30
    if (delta > 30)
        delta -= 60;
    else if (delta <= -30)
        delta += 60;
    const int reached = lastMinute + delta;
    if (reached >= 60)
        return 1;
    if (reached < 0)
        return -1;
    return 0;
}

// Here alpha is the weight of a: 255 gives a, 0 gives b. With alpha 153 the weight is 0.6, so
// channels 200 and 100 mix to 160.
QColor BlendColors(QColor a, QColor b, int alpha)
{
    const float x = float(alpha) / 255.0f;
    auto mix = [x](int ca, int cb) { return roundEven((1.0f - x) * cb + x * ca); };
    return QColor(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()));
}

void ColorToHSL240(QColor c, int &hue, int &saturation, int &luminance)
{
    const double r = c.red() / 255.0, g = c.green() / 255.0, b = c.blue() / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double l = (mx + mn) / 2;
    // A grey has no dominant channel, so hue and saturation stay 0 and the divisions by d are
    // skipped. Otherwise the largest channel picks the third of the colour circle; pure blue gives
    // h = 4 / 6 and a hue of 160.
    double h = 0, s = 0;
    if (mx != mn) {
        const double d = mx - mn;
        s = l < 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
        if (r == mx)
            h = (g - b) / d;
        else if (g == mx)
            h = 2 + (b - r) / d;
        else
            h = 4 + (r - g) / d;
        h /= 6;
        if (h < 0)
            h += 1;
    }
    hue = roundEven(h * 240);
    saturation = roundEven(s * 240);
    luminance = roundEven(l * 240);
}

QColor HSL240ToColor(int hue, int saturation, int luminance)
{
    const double l = luminance / 240.0, s = saturation / 240.0;
    const double v = l < 0.5 ? l * (1 + s) : l + s - l * s;
    // Zero luminance is black whatever the hue, and leaving here also keeps the division by v
    // below from meeting zero.
    if (v <= 0)
        return QColor(0, 0, 0);
    const double m = 2 * l - v;
    const double h6 = hue / 239.0 * 6;
    const int sextant = int(h6);
    const double f = h6 - sextant;
    const double k = v * ((v - m) / v) * f;
    const double up = m + k, down = v - k;
    double r, g, b;
    switch (sextant) {
    case 1: r = down; g = v; b = m; break;
    case 2: r = m; g = v; b = up; break;
    case 3: r = m; g = down; b = v; break;
    case 4: r = up; g = m; b = v; break;
    case 5: r = v; g = m; b = down; break;
    default: r = v; g = up; b = m; break;   // 0 and 6
    }
    // LightenColor may pass a luminance of up to 255 on this 240 scale, which takes channels above
    // 1.0; the cap turns them into 255.
    auto channel = [](double x) { return roundEven(qMin(x, 1.0) * 255); };
    return QColor(channel(r), channel(g), channel(b));
}

// Works on luminance alone and stops at black. A grey of 240 has luminance 226; less 40 it is 186,
// which comes back as a grey of 198.
QColor DarkenColor(QColor c, int amount)
{
    int h, s, l;
    ColorToHSL240(c, h, s, l);
    l = amount >= l ? 0 : l - amount;
    return HSL240ToColor(h, s, l);
}

QColor LightenColor(QColor c, int amount)
{
    int h, s, l;
    ColorToHSL240(c, h, s, l);
    l = l + amount > 254 ? 255 : l + amount;
    return HSL240ToColor(h, s, l);
}

// ---- face colours ----------------------------------------------------------------------------

TuqClockFaceColors::TuqClockFaceColors(TuqClock *timePicker)
{
    // The colours are read from the palette once, here. Their order is fixed by the indices that
    // Face, Hands, Numbers, HourTicks and MinuteTicks pass to GetColor.
    const QPalette pal = timePicker ? timePicker->palette() : QApplication::palette();
    FColors[0] = pal.color(QPalette::Button);
    FColors[1] = pal.color(QPalette::WindowText);
    FColors[2] = pal.color(QPalette::WindowText);
    FColors[3] = pal.color(QPalette::Dark);
    FColors[4] = pal.color(QPalette::WindowText);
}

QColor TuqClockFaceColors::GetColor(int index) const
{
    return index >= 0 && index < 5 ? FColors[index] : QColor();
}

// ---- the control -----------------------------------------------------------------------------

TuqClock::TuqClock(QWidget *parent) : QWidget(parent), FTimer(new QTimer(this))
{
    FButtonColor = palette().color(QPalette::Button);
    FButtonFontColor = palette().color(QPalette::WindowText);
    FClockFaceColors = new TuqClockFaceColors(this);
    // The factory serves the whole process, so a static initialiser installs it with the first
    // clock and later clocks skip it.
    static const bool accessible = [] {
        QAccessible::installFactory(ClockAccessibleFactory);
        return true;
    }();
    Q_UNUSED(accessible);
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves would arrive only while a button is down and the hint could not
    // follow a plain hover.
    setMouseTracking(true);
    setAutoFillBackground(false);
    resize(140, 150);
    FTimer->setInterval(1000);
    // While the hint is up, the cursor is checked once a second, so the hint goes away even when
    // no mouse event reports that the pointer left the face.
    connect(FTimer, &QTimer::timeout, this, [this] {
        if (!currentLayout().ClockRect.contains(mapFromGlobal(QCursor::pos())))
            hideHowToUse();
    });
    remeasure();
}

TuqClock::~TuqClock()
{
    // The colours are not a QObject child, so Qt's parent ownership does not free them.
    delete FClockFaceColors;
}

QString TuqClock::amText() const { return tr("AM"); }
QString TuqClock::pmText() const { return tr("PM"); }

QString TuqClock::howToUseText() const
{
    return tr("Left-click to set Hour\rRight-click to set Minute\r    Ctrl key restricts to %1 minutes")
        .arg(kRestrictMinutesBy);
}

// Nothing is cached: painting and hit testing both call this, so what is drawn and what reacts to
// the pointer agree after a resize or font change. The captions are measured without their
// ampersands, which mark mnemonics and take no room.
TClockLayout TuqClock::currentLayout() const
{
    const QFontMetrics fm(font());
    auto width = [&fm](const QString &caption) {
        return fm.horizontalAdvance(QString(caption).remove(QLatin1Char('&')));
    };
    return ClockLayout(size(), textHeightOf(fm), width(amText()), width(pmText()));
}

// Seconds are dropped before the comparison, so a value within the same minute changes nothing and
// emits nothing. The old text must be read before FTime is replaced, since the text event reports
// both, and FTimeIsPM is updated before OnChange so that slots see a matching pair.
void TuqClock::SetTime(QTime value)
{
    const QTime v(value.hour(), value.minute());
    if (v == FTime)
        return;
    const QString before = SpokenTime();
    FTime = v;
    FTimeIsPM = v.hour() >= 12;
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent value(this, FTime.msecsSinceStartOfDay() / 60000);
        QAccessible::updateAccessibility(&value);
        QAccessibleTextUpdateEvent text(this, 0, before, SpokenTime());
        QAccessible::updateAccessibility(&text);
    }
    emit OnChange();
    update();
}

// OnSetTime follows even when the time was already the one chosen, in which case SetTime returns
// without OnChange.
void TuqClock::PickTime(QTime value)
{
    SetTime(value);
    emit OnSetTime();
}

QString TuqClock::SpokenTime() const
{
    return FTime.toString(QStringLiteral("hh:mm"));
}

void TuqClock::AdjustHour(qint64 deltaHours) { SetTime(AdjustTime(FTime, deltaHours * 60)); }
void TuqClock::AdjustMinute(qint64 deltaMinutes) { SetTime(AdjustTime(FTime, deltaMinutes)); }

void TuqClock::SetAutoSize(bool b)
{
    FAutoSize = b;
    updateGeometry();
}

void TuqClock::remeasure()
{
    const QFontMetrics fm(font());
    FCharSize = QPoint(fm.horizontalAdvance(QLatin1Char('0')), fm.height());
    setMinimumSize(minimumSizeHint());
    updateGeometry();
    update();
}

// Both sides grow with the font. A digit width of 7 and a height of 16 give max(117, 154) by 150;
// the first width term wins only for digits up to 4 pixels wide.
QSize TuqClock::minimumSizeHint() const
{
    const int cx = FCharSize.x(), cy = FCharSize.y();
    return QSize(qMax(cx * 9 + 54, cx * 22), cy * 9 + 6);
}

QSize TuqClock::sizeHint() const
{
    return FAutoSize ? minimumSizeHint() : QSize(140, 150).expandedTo(minimumSizeHint());
}

// The face shows only twelve hours, so the current half of the day decides: at 14:20 a click on 3
// gives 15:20.
void TuqClock::pickHour(QPoint p)
{
    const TClockLayout l = currentLayout();
    SetTime(QTime(HourOfPick(HourFromPoint(l.Center, p), FTimeIsPM), FTime.minute()));
}

// Snapping comes before the drag test, so a Ctrl drag from 55 that snaps to 0 still counts as
// passing 12. The hour is moved first and read back from FTime afterwards: dragging 10:58 to
// minute 2 goes through 11:58 to 11:02. A press passes drag as false and only sets the starting
// point in FLastMinute.
void TuqClock::pickMinute(QPoint p, bool ctrl, bool drag)
{
    const TClockLayout l = currentLayout();
    int minute = MinuteFromPoint(l.Center, p);
    if (ctrl)
        minute = RestrictMinute(minute, kRestrictMinutesBy);
    // A drag across 12 o'clock carries the hour along, however far the pointer jumped.
    if (drag) {
        if (const int step = DragHourStep(FLastMinute, minute))
            AdjustHour(step);
    }
    SetTime(QTime(FTime.hour(), minute));
    FLastMinute = minute;
}

// The FMouseOver flags remember where the press began. A press on the face picks at once, while AM
// and PM wait for a release over the same button, so sliding off cancels them.
void TuqClock::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    const QPoint p = event->position().toPoint();
    const TClockLayout l = currentLayout();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    if (event->button() == Qt::LeftButton) {
        FPressingLeft = true;
        if (l.AMRect.contains(p))
            FMouseOverAM = true;
        else if (l.PMRect.contains(p))
            FMouseOverPM = true;
        else if (l.ClockRect.contains(p)) {
            FMouseOverClock = true;
            pickHour(p);
        }
        update();
    } else if (event->button() == Qt::RightButton) {
        FPressingRight = true;
        if (l.ClockRect.contains(p)) {
            FMouseOverClock = true;
            pickMinute(p, ctrl, false);
        }
    }
    QWidget::mousePressEvent(event);
}

void TuqClock::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    const TClockLayout l = currentLayout();
    // The test uses the square around the face, so its corners pick too. Leaving it during a drag
    // freezes the time, and coming back resumes the drag.
    const bool onFace = l.ClockRect.contains(p);
    if (FPressingLeft && FMouseOverClock && onFace && (event->buttons() & Qt::LeftButton))
        pickHour(p);
    else if (FPressingRight && FMouseOverClock && onFace && (event->buttons() & Qt::RightButton))
        pickMinute(p, event->modifiers() & Qt::ControlModifier, true);
    if (onFace)
        showHowToUse(p);
    else
        hideHowToUse();
    QWidget::mouseMoveEvent(event);
}

void TuqClock::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint p = event->position().toPoint();
    const TClockLayout l = currentLayout();
    if (event->button() == Qt::LeftButton) {
        // The half of the day is shifted only if it differs, so AM turns 15:20 into 03:20 and
        // leaves 03:20 alone; OnSetTime is emitted either way.
        if (FMouseOverAM && l.AMRect.contains(p)) {
            if (FTimeIsPM)
                SetTime(AdjustTime(FTime, -12 * 60));
            emit OnSetTime();
        } else if (FMouseOverPM && l.PMRect.contains(p)) {
            if (!FTimeIsPM)
                SetTime(AdjustTime(FTime, 12 * 60));
            emit OnSetTime();
        } else if (FMouseOverClock && l.ClockRect.contains(p)) {
            pickHour(p);
            emit OnSetTime();
        }
        if (rect().contains(p))
            emit OnClick();
    } else if (event->button() == Qt::RightButton && FPressingRight) {
        if (FMouseOverClock && l.ClockRect.contains(p)) {
            // This is still treated as a drag, so a last jump across 12 between the final move and
            // the release carries the hour as well.
            pickMinute(p, event->modifiers() & Qt::ControlModifier, true);
            emit OnSetTime();
        }
        FPressingRight = false;
    }
    // The area flags are shared by both buttons, so releasing either one ends a drag of the other.
    FPressingLeft = false;
    FMouseOverAM = FMouseOverPM = FMouseOverClock = false;
    update();
    QWidget::mouseReleaseEvent(event);
}

// ClockKeyTime returns an invalid time for keys the clock does not use; those go on to QWidget so
// that the parent can handle them.
void TuqClock::keyPressEvent(QKeyEvent *event)
{
    const QTime t = ClockKeyTime(FTime, event->key());
    if (t.isValid()) {
        // A time picked by key is the user's as a click's is: the owner takes it.
        PickTime(t);
        return;
    }
    QWidget::keyPressEvent(event);
}

void TuqClock::focusInEvent(QFocusEvent *event) { QWidget::focusInEvent(event); update(); }
void TuqClock::focusOutEvent(QFocusEvent *event) { QWidget::focusOutEvent(event); update(); }

void TuqClock::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    if (currentLayout().ClockRect.contains(event->position().toPoint()))
        showHowToUse(event->position().toPoint());
}

void TuqClock::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    hideHowToUse();
}

void TuqClock::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        remeasure();
}

void TuqClock::showHowToUse(QPoint)
{
    // No tip is shown while no window of the application is active.
    if (!QApplication::activeWindow())
        return;
    const QPoint at = mapToGlobal(QPoint(0, height()));
    // Each mouse move over the face comes through here, so a tip already at this place is left
    // alone. If the widget has moved, the position differs and the tip is shown again.
    if (FHintShown && at == FHintPos)
        return;
    QString text = howToUseText();
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QToolTip::showText(at, text, this);
    FHintShown = true;
    FHintPos = at;
    FTimer->start();
}

void TuqClock::hideHowToUse()
{
    // QToolTip is shared by the whole application; without this check the clock would take down
    // tips of other widgets.
    if (!FHintShown)
        return;
    QToolTip::hideText();
    FHintShown = false;
    FTimer->stop();
    update();
}

// ---- painting --------------------------------------------------------------------------------

void TuqClock::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Automatic background filling is off, so the whole area must be painted here first.
    p.fillRect(rect(), palette().color(QPalette::Base));
    const TClockLayout l = currentLayout();
    p.fillRect(l.TimeRect, FButtonColor);
    p.setPen(FButtonFontColor);
    p.drawText(l.TimeRect, Qt::AlignCenter | Qt::TextSingleLine,
               FormatDateTime(QStringLiteral("h:mm ampm"), WallClock(QDate::currentDate(), FTime),
                              ProgramFormatSettings()));
    PaintClockFace(p, l.ClockRect, l.Center, l.Radius);
    if (FBottom) {
        const int y = l.AMRect.top() - 5;
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(5, y, width() - 5, y);
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(5, y + 1, width() - 5, y + 1);
        paintRadioButton(p, l.AMRect, amText(), !FTimeIsPM);
        paintRadioButton(p, l.PMRect, pmText(), FTimeIsPM);
    }
}

// All sizes are fractions of the radius, so the face scales as one. The painter's state is saved
// and restored because the caller goes on drawing with it.
void TuqClock::PaintClockFace(QPainter &p, const QRect &face, QPoint center, int radius)
{
    const TuqClockFaceColors &c = *FClockFaceColors;
    const double R = radius;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // A darker rim is how the face shows keyboard focus, which is why the focus events call
    // update.
    p.setPen(hasFocus() ? DarkenColor(c.Face(), 40) : c.Face());
    p.setBrush(c.Face());
    p.drawEllipse(face);

    QFont numbers = font();
    numbers.setBold(true);
    numbers.setPixelSize(qMax(1, roundEven(0.2 * R)));
    p.setFont(numbers);
    p.setPen(c.Numbers());
    const QFontMetrics fm(numbers);
    for (int i = 1; i <= 12; ++i) {
        const QString text = QString::number(FMinutesOnly ? 5 * i : i);
        const QPoint at = ClockPoint(center, 30.0 * i, roundEven(0.75 * R));
        const int w = fm.horizontalAdvance(text);
        p.drawText(QRect(at.x() - w / 2, at.y() - fm.height() / 2, w, fm.height()),
                   Qt::AlignCenter, text);
    }

    // Ticks are single pixels and small squares, which antialiasing would blur.
    p.setRenderHint(QPainter::Antialiasing, false);
    // Both corners belong to the QRect, so a radius of 47 gives e = 1 and hour squares 3 pixels
    // wide.
    const int e = roundEven(0.02 * R);
    for (int i = 1; i <= 60; ++i) {
        const QPoint at = ClockPoint(center, 6.0 * i, roundEven(0.92 * R));
        if (i % 5 == 0)
            p.fillRect(QRect(QPoint(at.x() - e, at.y() - e), QPoint(at.x() + e, at.y() + e)),
                       c.HourTicks());
        else {
            p.setPen(c.MinuteTicks());
            p.drawPoint(at);
        }
    }

    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(c.Hands());
    p.setBrush(c.Hands());
    const int side = roundEven(0.04 * R);
    // Each hand is a kite: it starts at the centre, is widest at base and ends at tip. The offset
    // (cos, sin) is perpendicular to the hand's direction; at 0 degrees it is purely horizontal.
    auto hand = [&](double degrees, int tip, int base) {
        const double a = degrees * kPi / 180.0;
        const QPoint b = ClockPoint(center, degrees, base);
        const QPoint off(roundEven(side * std::cos(a)), roundEven(side * std::sin(a)));
        const QPoint pts[4] = {center, b - off, ClockPoint(center, degrees, tip), b + off};
        p.drawPolygon(pts, 4);
    };
    const int minute = FTime.minute();
    int hour = FTime.hour();
    if (hour > 12)
        hour -= 12;
    hand(6.0 * minute, roundEven(0.8 * R), roundEven(0.25 * R));
    // The hour hand creeps half a degree a minute, so 3:30 puts it at 105 degrees. It is drawn
    // last and lies over the minute hand.
    hand(30.0 * hour + 0.5 * minute, roundEven(0.5 * R), roundEven(0.15 * R));
    p.restore();
}

void TuqClock::paintRadioButton(QPainter &p, const QRect &r, const QString &caption, bool selected)
{
    const QColor window = palette().color(QPalette::Base);
    const QColor face = palette().color(QPalette::Button);
    const QColor highlight = palette().color(QPalette::Highlight);
    const QRect mark(r.left(), r.top() + (r.height() - 13) / 2, 13, 13);
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(DarkenColor(face, 40), 1));
    p.setBrush(window);
    p.drawEllipse(QRectF(mark).adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(QPen(LightenColor(face, 10), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(mark).adjusted(1.5, 1.5, -1.5, -1.5));
    if (selected) {
        p.setPen(Qt::NoPen);
        p.setBrush(BlendColors(highlight, window, 153));
        // The centre of a 13 pixel QRect is rounded down to offset 6, so starting 2.5 before it
        // with a width of 6 puts the dot's middle at the true 6.5. The blended disc forms a soft
        // edge round the smaller solid one.
        p.drawEllipse(QRectF(mark.center().x() - 2.5, mark.center().y() - 2.5, 6, 6));
        p.setBrush(highlight);
        p.drawEllipse(QRectF(mark.center().x() - 1.5, mark.center().y() - 1.5, 4, 4));
    }
    p.restore();
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(r.adjusted(14, 0, 0, 0), Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic,
               caption);
}
