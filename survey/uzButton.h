#pragma once

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QPointer>
#include <QWidget>

#include <array>
#include <optional>

class QPainter;

// Push button that paints itself in one of twelve named colour schemes.

enum TColorScheme {
    csNeoDesert,
    csNeoSky,
    csNeoGrass,
    csNeoSilver,
    csNeoRose,
    csNeoSun,
    csDesert,
    csGrass,
    csSky,
    csSun,
    csRose,
    csSilver,
    csCustom
};

enum TButtonLayout { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

enum TBtnState { bsNormal, bsOver, bsDown };

// Indexes of the colours: four sets of six (normal, mouse over, pressed, disabled) and the focus
// rectangle.
enum TuqColorIndex {
    ColorFace,
    ColorGrad,
    ColorDark,
    ColorLight,
    ColorBorder,
    ColorText,
    OverColorFace,
    OverColorGrad,
    OverColorDark,
    OverColorLight,
    OverColorBorder,
    OverColorText,
    DownColorFace,
    DownColorGrad,
    DownColorDark,
    DownColorLight,
    DownColorBorder,
    DownColorText,
    DisabledColorFace,
    DisabledColorGrad,
    DisabledColorDark,
    DisabledColorLight,
    DisabledColorBorder,
    DisabledColorText,
    ColorFocusRect
};

constexpr int uqColorCount = 25;
constexpr int uqColorSetSize = 6;

// Colour values are kept as $BBGGRR numbers, blue in the high byte.
QColor colorFromBgr(quint32 bgr);

// The colour a scheme gives to one index; empty where the scheme leaves the colour as it was, and
// always empty for csCustom.
std::optional<QColor> schemeColor(TColorScheme scheme, int index);
// Whether a scheme paints its face with a gradient (csCustom: empty, left alone).
std::optional<bool> schemeGradient(TColorScheme scheme);

// First index of the colour set painted for a state; a disabled button uses the disabled set.
int colorSetBase(TBtnState state, bool enabled);

// The colour of gradient row y: each channel moves from face (top) to grad (row `height`).
QColor gradientRowColor(const QColor &face, const QColor &grad, int y, int height);

struct TuqPlacement
{
    QPoint glyph;
    QPoint caption;
};

// Where the glyph and the caption go for a caption of size `text` and a glyph of size `glyph`.
// Without a glyph the caption is centred and `glyph` stays at (0, 0).
TuqPlacement placeGlyphAndCaption(TButtonLayout layout, QSize button, QSize text, QSize glyph, int spacing,
                                  bool captionEmpty);

// The rectangle the caption is drawn in: the measured one-line box at `origin`, one pixel further
// in the pressed state; a caption with a line break starts at the top (y = 1) instead.
QRect captionRect(const QString &caption, QPoint origin, QSize text, bool pressed);

// Everything that decides the button's picture.
struct TuqButtonLook
{
    std::array<QColor, uqColorCount> colors{};
    TColorScheme colorScheme = csCustom;
    bool ctl3D = true;
    TButtonLayout layout = blGlyphLeft;
    QPixmap glyph;
    int spacing = 4;
    bool transparentGlyph = true;
    bool gradient = false;
};

// Stores one colour; any single colour makes the scheme csCustom.
void setLookColor(TuqButtonLook &look, int index, const QColor &color);
// Assigns a scheme's colours (and its gradient; csNeoSilver also its 3-D, layout and spacing) and
// keeps the scheme's name.
void applyColorScheme(TuqButtonLook &look, TColorScheme scheme);

struct TuqPaintState
{
    TBtnState state = bsNormal;
    bool enabled = true;
    bool focused = false;
};

// Paints the whole button into a device of `size`.
void paintUqButton(QPainter &painter, QSize size, const TuqButtonLook &look, const TuqPaintState &paintState,
                   const QString &caption, const QFont &font);

// The button's visual state as it follows the mouse, the keys and the focus. Each step answers
// whether the button must repaint.
struct TuqButtonStates
{
    TBtnState state = bsNormal;
    bool held = false;
    bool focused = false;

    bool mouseEnter(bool hotTrack);
    bool mouseLeave();
    // Only the left button strictly inside the outer frame presses the button.
    bool mouseDown(Qt::MouseButton button, QPoint pos, QSize size);
    bool mouseUp(bool inside, bool hotTrack);
    bool spaceDown();
    bool spaceUp();
    bool clicked();
    bool focusIn();
    bool focusOut();
};

class TuqButton : public QWidget
{
    Q_OBJECT

public:
    explicit TuqButton(QWidget *parent = nullptr);

    QColor color(int index) const;
    void setColor(int index, const QColor &color);

    TColorScheme colorScheme() const { return m_look.colorScheme; }
    void setColorScheme(TColorScheme scheme);

    bool ctl3D() const { return m_look.ctl3D; }
    void setCtl3D(bool on);
    // The glyph's place (named apart from QWidget::layout()).
    TButtonLayout glyphLayout() const { return m_look.layout; }
    void setGlyphLayout(TButtonLayout layout);
    QPixmap glyph() const { return m_look.glyph; }
    void setGlyph(const QPixmap &glyph);
    int spacing() const { return m_look.spacing; }
    void setSpacing(int spacing);
    bool transparentGlyph() const { return m_look.transparentGlyph; }
    void setTransparentGlyph(bool on);
    bool gradient() const { return m_look.gradient; }
    void setGradient(bool on);

    bool hotTrack() const { return m_hotTrack; }
    void setHotTrack(bool on) { m_hotTrack = on; }
    TBtnState statePressed() const { return m_states.state; }
    void setStatePressed(TBtnState state) { m_states.state = state; }
    bool isCancel() const { return m_cancel; }
    void setCancel(bool on) { m_cancel = on; }
    bool isDefault() const { return m_default; }
    void setDefault(bool on) { m_default = on; }
    int modalResult() const { return m_modalResult; }
    void setModalResult(int result) { m_modalResult = result; }

    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);

    const TuqButtonLook &look() const { return m_look; }

    QSize sizeHint() const override { return {90, 27}; }

public slots:
    void click();

signals:
    void clicked();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void repaintIf(bool changed);
    void watchWindow();
    bool dialogKey(int key, Qt::KeyboardModifiers modifiers);
    bool canTakeFocus() const;

    TuqButtonLook m_look;
    TuqButtonStates m_states;
    QString m_caption;
    bool m_hotTrack = true;
    bool m_cancel = false;
    bool m_default = false;
    int m_modalResult = 0;
    bool m_clickArmed = false;
    int m_shortcutId = 0;
    QPointer<QWidget> m_watchedWindow;
};
