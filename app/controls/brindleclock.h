#pragma once
#include <QColor>
#include <QPoint>
#include <QRect>
#include <QTime>
#include <QWidget>

class QTimer;

// Layout of the control for one size and font.
struct TClockLayout
{
    QRect TimeRect, ClockRect, AMRect, PMRect;
    QPoint Center;
    int Radius = 0;
};

// Pure rules of the clock: geometry, picking and time arithmetic.
TClockLayout ClockLayout(QSize size, int textHeight, int amTextWidth, int pmTextWidth);
double ClockAngle(QPoint center, QPoint p);           // degrees clockwise from 12 o'clock, [0, 360)
QPoint ClockPoint(QPoint center, double degrees, int length);
int HourFromPoint(QPoint center, QPoint p);           // 1..12
int MinuteFromPoint(QPoint center, QPoint p);         // 0..59
int RestrictMinute(int minute, int step);             // to multiples of step, 60 -> 0
int HourOfPick(int hour12, bool pm);                  // 0..23
QTime AdjustTime(QTime t, qint64 deltaMinutes);       // wraps round midnight
// The time after a key, or an invalid time for a key the clock does not use.
QTime ClockKeyTime(QTime t, int key);
// Hours to add when a dragged minute hand moves from lastMinute to minute: +1 when the shorter
// way between them passes 12 o'clock clockwise, -1 counter-clockwise, else 0.
int DragHourStep(int lastMinute, int minute);

// Colour routines of the face and buttons (hue, saturation, luminance on a 0..240 scale).
QColor BlendColors(QColor a, QColor b, int alpha);
void ColorToHSL240(QColor c, int &hue, int &saturation, int &luminance);
QColor HSL240ToColor(int hue, int saturation, int luminance);
QColor DarkenColor(QColor c, int amount);
QColor LightenColor(QColor c, int amount);

class TuqClock;

// The five colours of the face.
class TuqClockFaceColors
{
public:
    explicit TuqClockFaceColors(TuqClock *timePicker = nullptr);
    QColor GetColor(int index) const;   // invalid for an index other than 0..4

    QColor Face() const { return GetColor(0); }
    QColor Hands() const { return GetColor(1); }
    QColor Numbers() const { return GetColor(2); }
    QColor HourTicks() const { return GetColor(3); }
    QColor MinuteTicks() const { return GetColor(4); }

private:
    QColor FColors[5];
};

// Analog clock time picker: left click sets the hour, right click the minute, AM and PM buttons
// switch the half of the day.
class TuqClock : public QWidget
{
    Q_OBJECT
public:
    explicit TuqClock(QWidget *parent = nullptr);
    ~TuqClock() override;

    QTime Time() const { return FTime; }
    void SetTime(QTime value);
    void SetTime(const QDateTime &value) { SetTime(value.time()); }
    // The user's choice of a time (a key, a screen reader): set, then OnSetTime as a click does.
    void PickTime(QTime value);
    // The time as a screen reader says it.
    QString SpokenTime() const;
    bool TimeIsPM() const { return FTimeIsPM; }
    void AdjustHour(qint64 deltaHours);
    void AdjustMinute(qint64 deltaMinutes);
    bool IsClear() const { return true; }   // only a time of day is ever stored
    void Clear() { SetTime(QTime(0, 0)); }

    void SetBottom(bool b) { FBottom = b; }
    void SetMinutesOnly(bool b) { FMinutesOnly = b; }
    void SetAutoSize(bool b);

    // The texts the clock shows.
    QString amText() const;
    QString pmText() const;
    QString howToUseText() const;
    TClockLayout currentLayout() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void OnChange();
    void OnSetTime();
    void OnClick();

protected:
    virtual void PaintClockFace(QPainter &p, const QRect &face, QPoint center, int radius);
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void remeasure();
    void pickHour(QPoint p);
    void pickMinute(QPoint p, bool ctrl, bool drag);
    void showHowToUse(QPoint pos);
    void hideHowToUse();
    void paintRadioButton(QPainter &p, const QRect &r, const QString &caption, bool selected);

    QTime FTime{0, 0};
    bool FTimeIsPM = false;
    QPoint FCharSize;
    bool FMouseOverAM = false, FMouseOverPM = false, FMouseOverClock = false;
    bool FPressingLeft = false, FPressingRight = false;
    QColor FButtonColor, FButtonFontColor;
    TuqClockFaceColors *FClockFaceColors;
    bool FHintShown = false;
    QPoint FHintPos;
    QTimer *FTimer;
    int FLastMinute = 0;
    bool FBottom = true;
    bool FMinutesOnly = false;
    bool FAutoSize = true;
};
