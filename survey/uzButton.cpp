/*
 * Implements a self-drawn push button with colour schemes, an optional glyph, hot tracking, and
 * the default and cancel keys of a dialog. Input events go to TuqButtonStates, whose methods
 * change the state and report whether a repaint is due; paintUqButton then draws from that state
 * and the TuqButtonLook alone. Mouse, Space, Enter, mnemonic and window-level keys all meet in
 * click(), which resets the state, emits the signal and may end a modal dialog. For keys pressed
 * elsewhere, the button filters the events of its top-level window.
 */
#include "survey/uzButton.h"

#include <QApplication>
#include <QBitmap>
#include <QDialog>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>

#include <cmath>

namespace {

// Marks a table cell that leaves the present colour alone. Real entries use 24 bits, so none can
// equal it.
constexpr quint32 keep = 0xFFFFFFFFu;
constexpr int schemeCount = 12;

// One row per colour index, one column per scheme (csNeoDesert .. csSilver).
constexpr quint32 schemeTable[uqColorCount][schemeCount] = {
    {0xC6ECFF, 0xFFEEDD, 0xDDF9E8, 0xFFFFFF, 0xE8E8FF, 0xF0FFFF, 0x95DDFF, 0x98EBB7, 0xFFE0C1, 0xA8FFFF, 0xC6C6FF, 0xE0E0E0},
    {0x37BEFF, 0xFFB66C, 0x5EDF8E, 0xE2E2E2, 0x9595FF, 0x20D8F9, keep, keep, keep, keep, keep, keep},
    {0x009CE8, 0xFFA851, 0x24B95C, 0xC0C0C0, 0x8282FF, 0x00BBBB, 0x009CE8, 0x24B95C, 0xFFA953, 0x00BBBB, 0x8282FF, 0xAEAEAE},
    {0xB9E7FF, 0xFFECD9, 0xCBF5DB, 0xF7F7F7, 0xDDDDFF, 0xF2FFFF, 0xB9E7FF, 0xCBF5DB, 0xFFECD9, 0xF2FFFF, 0xDDDDFF, 0xF7F7F7},
    {0x005680, 0xB35900, 0x156F37, 0x626262, 0x00009D, 0x006464, 0x005680, 0x156F37, 0xB35900, 0x006464, 0x00009D, 0x626262},
    {0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000},
    {0xB3E7FF, 0xFFEBD7, 0xBFF2D2, 0xFFFFFF, 0xDFDFFF, 0xD5FCFF, 0x6FD0FF, 0x68E196, 0xFFCD9B, 0x66F3FF, 0xB0B0FF, 0xCFCFCF},
    {0x00A3F0, 0xFFA346, 0x3DD877, 0xF9BDA0, 0x7777FF, 0x05BCDC, keep, keep, keep, keep, keep, keep},
    {0x008ED2, 0xFF9E3E, 0x23B459, 0xF9BDA0, 0x6A6AFF, 0x00A6A6, 0x008ED2, 0x23B459, 0xFFB164, 0x00A6A6, 0x6A6AFF, 0x797979},
    {0x95DAFF, 0xFFE4CA, 0xB5F0CB, 0xF9BDA0, 0xD7D7FF, 0xCCFFFF, 0x95DAFF, 0xB5F0CB, 0xFFE4CA, 0xCCFFFF, 0xD7D7FF, 0xEEEEEE},
    {0x005680, 0xB35900, 0x17793D, 0xFF0000, 0x00009D, 0x006464, 0x005680, 0x17793D, 0xB35900, 0x006464, 0x00009D, 0x757575},
    {0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000},
    {0x2BBAFF, 0xFFB366, 0x4EDC83, 0xFFFFFF, 0xA6A6FF, 0x05D1F5, 0x6FD0FF, 0x4EDC83, 0xFFC082, 0x22EEFF, 0x9F9FFF, 0xD3D3D3},
    {0x77D2FF, 0xFFCE9D, 0x80E6A6, 0xF8AA85, 0xB9B9FF, 0x66F0FB, keep, keep, keep, keep, keep, keep},
    {0x8AD9FF, 0xFFD3A8, 0x89E7AC, 0xF9BDA0, 0xCECEFF, 0x66F3FF, 0x8AD9FF, 0x89E7AC, 0xFFD3A8, 0x66F3FF, 0x8888FF, 0xE9E9E9},
    {0x0077B7, 0xFF9E3E, 0x177D3E, 0xF9BDA0, 0x5E5EFF, 0x008484, 0x0077B7, 0x177D3E, 0xFF9122, 0x008484, 0x5E5EFF, 0x7C7C7C},
    {0x0070A6, 0xB35900, 0x167439, 0xFF0000, 0x00009D, 0x006464, 0x0070A6, 0x167439, 0xB35900, 0x006464, 0x00009D, 0x4E4E4E},
    {0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000, 0x000000},
    {0xEEEEEE, 0xEEEEEE, 0xEEEEEE, 0xEEEEEE, 0xEEEEEE, 0xEEEEEE, 0xE2E2E2, 0xE2E2E2, 0xE2E2E2, 0xE2E2E2, 0xE2E2E2, 0xE2E2E2},
    {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, keep, keep, keep, keep, keep, keep},
    {0xD2D2D2, 0xD2D2D2, 0xD2D2D2, 0xD2D2D2, 0xD2D2D2, 0xD2D2D2, 0xD8D8D8, 0xD8D8D8, 0xD8D8D8, 0xD8D8D8, 0xD8D8D8, 0xD8D8D8},
    {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xEAEAEA, 0xEAEAEA, 0xEAEAEA, 0xEAEAEA, 0xEAEAEA, 0xEAEAEA},
    {0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0xC4C4C4, 0xC4C4C4, 0xC4C4C4, 0xC4C4C4, 0xC4C4C4, 0xC4C4C4},
    {0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080, 0x808080},
    {0x4080FF, 0xFFA953, 0x24B95C, 0xFF0000, 0x5E5EFF, 0x00BBBB, 0x4080FF, 0x00A421, 0xDC9B14, 0x008CF4, 0x5E5EFF, 0x8A8A8A},
};

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// The key pixel is the bottom-left one only for a square glyph: 16 x 16 reads row 15. A 32 x 16
// glyph would need row 31, so it is drawn whole. The mask goes on a copy, which leaves the
// caller's pixmap unchanged.
void drawGlyph(QPainter &painter, QPoint at, const QPixmap &glyph, bool transparent)
{
    if (!transparent) {
        painter.drawPixmap(at, glyph);
        return;
    }
    // The transparent colour is read from column 0, row (width - 1); outside the picture there is
    // no such pixel and nothing is see-through.
    const QImage image = glyph.toImage();
    const int row = glyph.width() - 1;
    if (row < 0 || row >= image.height()) {
        painter.drawPixmap(at, glyph);
        return;
    }
    QPixmap masked = glyph;
    masked.setMask(QBitmap::fromImage(image.createMaskFromColor(image.pixel(0, row), Qt::MaskInColor)));
    painter.drawPixmap(at, masked);
}

} // namespace

// Red sits in the lowest byte: 0x009CE8 gives red 232, green 156 and blue 0.
QColor colorFromBgr(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// Empty both for an index or scheme outside the table and for a cell marked keep, so a caller
// treats the two alike and changes nothing.
std::optional<QColor> schemeColor(TColorScheme scheme, int index)
{
    if (scheme < 0 || scheme >= schemeCount || index < 0 || index >= uqColorCount)
        return std::nullopt;
    const quint32 value = schemeTable[index][scheme];
    if (value == keep)
        return std::nullopt;
    return colorFromBgr(value);
}

std::optional<bool> schemeGradient(TColorScheme scheme)
{
    if (scheme < 0 || scheme >= schemeCount)
        return std::nullopt;
    return scheme <= csNeoSun;
}

// Gives the index of the first of six consecutive colours, which paintUqButton reads by offset: 0
// face, 1 gradient end, 2 lower and right bevel, 3 upper and left bevel, 4 frame, 5 caption. Being
// disabled overrides the mouse state. The colour enumerators must keep this order within a set.
int colorSetBase(TBtnState state, bool enabled)
{
    if (!enabled)
        return DisabledColorFace;
    switch (state) {
    case bsOver:
        return OverColorFace;
    case bsDown:
        return DownColorFace;
    case bsNormal:
        break;
    }
    return ColorFace;
}

// Blends each channel linearly by y / height. From 255 to 226 over 27 rows, row 13 gives 255 - 13
// * 29 / 27, rounded to 241. The exact end colour belongs to y = height, one row below the button,
// so the last visible row stops just short of it.
QColor gradientRowColor(const QColor &face, const QColor &grad, int y, int height)
{
    if (height <= 0)
        return face;
    const auto channel = [&](int from, int to) {
        return int(std::lround(from + double(y) * (to - from) / height));
    };
    return QColor(channel(face.red(), grad.red()), channel(face.green(), grad.green()),
                  channel(face.blue(), grad.blue()));
}

// Centres the caption, then moves glyph and caption apart by half the glyph and half the spacing.
// For a 90 x 27 button, 40 x 16 text, a 16 x 16 glyph on the left and spacing 5: the text starts
// at x = 25, half is 2 and odd is 1, so the glyph goes to 25 - 8 - 2 - 1 = 14 and the text to 35.
// The glyph ends at 30, leaving the 5 pixels asked for.
TuqPlacement placeGlyphAndCaption(TButtonLayout layout, QSize button, QSize text, QSize glyph, int spacing,
                                  bool captionEmpty)
{
    const int tw = text.width();
    const int th = text.height();
    int tx = (button.width() - tw) / 2;
    int ty = (button.height() - th) / 2;
    if (glyph.isEmpty())
        return {QPoint(), QPoint(tx, ty)};

    const int gw = glyph.width();
    const int gh = glyph.height();
    const int half = captionEmpty ? 0 : spacing / 2;
    const int odd = captionEmpty ? 0 : spacing % 2;
    int gx = 0;
    int gy = 0;
    switch (layout) {
    case blGlyphLeft:
        gx = tx - gw / 2 - half - odd;
        gy = (button.height() - gh) / 2;
        tx += gw / 2 + half;
        break;
    case blGlyphRight:
        gx = tx + tw - gw / 2 + half + odd;
        gy = (button.height() - gh) / 2;
        tx -= gw / 2 + half;
        break;
    case blGlyphTop:
        gx = (button.width() - gw) / 2;
        // Integer halving drops a row of an odd-height glyph; gh % 2 puts it back so that the gap
        // to the caption stays equal to the spacing.
        gy = ty - gh / 2 - gh % 2 - half - odd;
        ty += gh / 2 + half;
        break;
    case blGlyphBottom:
        gx = (button.width() - gw) / 2;
        gy = ty + th - gh / 2 + half + odd;
        ty -= gh / 2 + half;
        break;
    }
    return {QPoint(gx, gy), QPoint(tx, ty)};
}

// A caption with line breaks starts at y = 1 whatever its centred position, since the measured
// height covers one line. setTop keeps the bottom edge, so the rectangle grows upwards, and a
// press then shifts the text only sideways.
QRect captionRect(const QString &caption, QPoint origin, QSize text, bool pressed)
{
    const int shift = pressed ? 1 : 0;
    QRect rect(origin.x() + shift, origin.y() + shift, text.width(), text.height());
    if (hasLineBreak(caption))
        rect.setTop(1);
    return rect;
}

// A single changed colour makes the look csCustom; an index out of range changes neither colour
// nor scheme.
void setLookColor(TuqButtonLook &look, int index, const QColor &color)
{
    if (index < 0 || index >= uqColorCount)
        return;
    look.colors[size_t(index)] = color;
    look.colorScheme = csCustom;
}

// Cells marked keep retain the colour from before, so the result can depend on the previous
// scheme. csCustom changes only the name and leaves colours and gradient as they are.
void applyColorScheme(TuqButtonLook &look, TColorScheme scheme)
{
    look.colorScheme = scheme;
    if (scheme == csCustom)
        return;
    for (int index = 0; index < uqColorCount; ++index) {
        if (const auto color = schemeColor(scheme, index))
            setLookColor(look, index, *color);
    }
    look.gradient = *schemeGradient(scheme);
    if (scheme == csNeoSilver) {
        look.ctl3D = true;
        look.layout = blGlyphLeft;
        look.spacing = 0;
    }
    // setLookColor has turned the scheme into csCustom in the loop, so the name is set again here.
    look.colorScheme = scheme;
}

// Paints from back to front: face, gradient, glyph, caption, frame, bevel, focus rectangle. The
// face covers the whole area, which the widget's opaque-paint attribute relies on. The pressed
// offset follows the state alone, whereas the colour set also depends on the enabled flag.
void paintUqButton(QPainter &painter, QSize size, const TuqButtonLook &look, const TuqPaintState &paintState,
                   const QString &caption, const QFont &font)
{
    const int width = size.width();
    const int height = size.height();
    const int base = colorSetBase(paintState.state, paintState.enabled);
    const auto colorAt = [&](int offset) { return look.colors[size_t(base + offset)]; };
    const QColor face = colorAt(0);
    const bool pressed = paintState.state == bsDown;

    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(0, 0, width, height), face);
    if (look.gradient) {
        const QColor grad = colorAt(1);
        for (int y = 0; y <= height; ++y) {
            painter.setPen(gradientRowColor(face, grad, y, height));
            painter.drawLine(0, y, width - 1, y);
        }
    }

    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QSize text(metrics.horizontalAdvance(caption), metrics.height());
    const QSize glyphSize = look.glyph.isNull() ? QSize() : look.glyph.size();
    const TuqPlacement place =
        placeGlyphAndCaption(look.layout, size, text, glyphSize, look.spacing, caption.isEmpty());
    if (!glyphSize.isEmpty())
        drawGlyph(painter, place.glyph + (pressed ? QPoint(1, 1) : QPoint()), look.glyph, look.transparentGlyph);

    if (!caption.isEmpty()) {
        QString shown = caption;
        // The pair is replaced before the lone carriage return; the other way round, one line
        // break would become two.
        shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        painter.setPen(colorAt(5));
        painter.drawText(captionRect(caption, place.caption, text, pressed),
                         Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextDontClip | Qt::TextShowMnemonic,
                         shown);
    }

    painter.setBrush(Qt::NoBrush);
    painter.setPen(colorAt(4));
    painter.drawRect(0, 0, width - 1, height - 1);

    if (look.ctl3D) {
        // Lines stop one pixel short of their end point, as the bevel was drawn pen-stroke by stroke.
        painter.setPen(colorAt(3));
        painter.drawLine(1, height - 2, 1, 2);
        painter.drawLine(1, 1, width - 2, 1);
        // Drawn after the light edges, so the top right corner pixel takes this colour, while the
        // bottom left one at (1, height - 2) stays light.
        painter.setPen(colorAt(2));
        painter.drawLine(width - 2, 1, width - 2, height - 3);
        painter.drawLine(width - 2, height - 2, 2, height - 2);
    }

    if (paintState.focused) {
        painter.setPen(look.colors[ColorFocusRect]);
        // A one-pixel pen makes drawRect cover one pixel more than its width, so on a 90-pixel
        // button this spans x = 3 to 86, three pixels in from both sides.
        painter.drawRect(3, 3, width - 7, height - 7);
    }
    painter.restore();
}

// A button still held goes back to its pressed look when the pointer returns. Without hot
// tracking, entering changes nothing.
bool TuqButtonStates::mouseEnter(bool hotTrack)
{
    if (!hotTrack)
        return false;
    state = held ? bsDown : bsOver;
    return true;
}

// held is left set on purpose of the pair: mouseEnter needs it to restore the pressed look.
bool TuqButtonStates::mouseLeave()
{
    state = bsNormal;
    return true;
}

// The bounds are strict, so row 0 and column 0 do not count: a 90 x 27 button accepts x from 1 to
// 89 and y from 1 to 26.
bool TuqButtonStates::mouseDown(Qt::MouseButton button, QPoint pos, QSize size)
{
    if (button != Qt::LeftButton || pos.x() <= 0 || pos.y() <= 0 || pos.x() >= size.width() ||
        pos.y() >= size.height())
        return false;
    held = true;
    state = bsDown;
    return true;
}

// held is cleared even when the state is already normal and no repaint is needed; otherwise the
// next entry would show a pressed button.
bool TuqButtonStates::mouseUp(bool inside, bool hotTrack)
{
    held = false;
    if (state == bsNormal)
        return false;
    state = inside && hotTrack ? bsOver : bsNormal;
    return true;
}

bool TuqButtonStates::spaceDown()
{
    state = bsDown;
    return true;
}

bool TuqButtonStates::spaceUp()
{
    state = bsNormal;
    return true;
}

// Runs after mouseUp in a mouse click, so the hot look is dropped until the pointer enters again.
bool TuqButtonStates::clicked()
{
    state = bsNormal;
    return true;
}

bool TuqButtonStates::focusIn()
{
    focused = true;
    return true;
}

// Losing the focus also ends a pressed look, since the Space release may then go to another
// widget.
bool TuqButtonStates::focusOut()
{
    focused = false;
    state = bsNormal;
    return true;
}

TuqButton::TuqButton(QWidget *parent)
    : QWidget(parent)
{
    resize(90, 27);
    // Tab focus alone does not cover mouse clicks, so mousePressEvent sets the focus itself.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    applyColorScheme(m_look, csNeoSilver);
    // Over, pressed and disabled faces fade to white, while the scheme keeps its name.
    m_look.colors[OverColorGrad] = colorFromBgr(0xFFFFFF);
    m_look.colors[DownColorGrad] = colorFromBgr(0xFFFFFF);
    m_look.colors[DisabledColorGrad] = colorFromBgr(0xFFFFFF);
    setFont(QFont(QStringLiteral("Arial"), 10));
}

QColor TuqButton::color(int index) const
{
    if (index < 0 || index >= uqColorCount)
        return {};
    return m_look.colors[size_t(index)];
}

void TuqButton::setColor(int index, const QColor &color)
{
    setLookColor(m_look, index, color);
    update();
}

void TuqButton::setColorScheme(TColorScheme scheme)
{
    applyColorScheme(m_look, scheme);
    update();
}

void TuqButton::setCtl3D(bool on)
{
    m_look.ctl3D = on;
    update();
}

void TuqButton::setGlyphLayout(TButtonLayout layout)
{
    m_look.layout = layout;
    update();
}

void TuqButton::setGlyph(const QPixmap &glyph)
{
    m_look.glyph = glyph.copy();
    update();
}

void TuqButton::setSpacing(int spacing)
{
    m_look.spacing = spacing;
    update();
}

void TuqButton::setTransparentGlyph(bool on)
{
    m_look.transparentGlyph = on;
    update();
}

void TuqButton::setGradient(bool on)
{
    m_look.gradient = on;
    update();
}

void TuqButton::setCaption(const QString &caption)
{
    m_caption = caption;
    // The old key is released first; otherwise it would stay grabbed under an identifier that
    // event() no longer recognises. An identifier of 0 means no mnemonic.
    if (m_shortcutId != 0)
        releaseShortcut(m_shortcutId);
    const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
    m_shortcutId = mnemonic.isEmpty() ? 0 : grabShortcut(mnemonic);
    update();
}

void TuqButton::click()
{
    // Like a dialog button: the modal result goes to the dialog, which ends after the click
    // handlers ran unless they put the result back to none.
    auto *dialog = qobject_cast<QDialog *>(window());
    if (dialog)
        dialog->setResult(m_modalResult);
    // Reset before the signal, so the button no longer counts as pressed while handlers run.
    m_states.clicked();
    update();
    emit clicked();
    if (dialog && dialog->isModal() && dialog->result() != 0)
        dialog->done(dialog->result());
}

void TuqButton::repaintIf(bool changed)
{
    if (changed)
        update();
}

bool TuqButton::canTakeFocus() const
{
    return isEnabled() && isVisible();
}

// Moves the key filter to the present top-level window and does nothing if that has not changed. A
// button that is itself the window watches none. It runs on reparenting and again on show, as the
// window can also change through an ancestor.
void TuqButton::watchWindow()
{
    QWidget *top = window();
    if (top == this)
        top = nullptr;
    if (top == m_watchedWindow)
        return;
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
    m_watchedWindow = top;
    if (top)
        top->installEventFilter(this);
}

// Returns whether the key was used. Esc needs a cancel button and no Shift, Ctrl or Alt; Enter
// needs a default button and ignores modifiers. A hidden or disabled button takes neither.
bool TuqButton::dialogKey(int key, Qt::KeyboardModifiers modifiers)
{
    // Enter on the focused button never gets here: the button takes it itself.
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    const bool plain = (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
    if (!canTakeFocus())
        return false;
    if (key == Qt::Key_Escape && m_cancel && plain) {
        click();
        return true;
    }
    if (enter && m_default) {
        click();
        return true;
    }
    return false;
}

bool TuqButton::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Shortcut:
        if (static_cast<QShortcutEvent *>(event)->shortcutId() == m_shortcutId) {
            if (isEnabled())
                click();
            // A disabled button still consumes its mnemonic, without a click.
            return true;
        }
        break;
    case QEvent::ParentChange:
    case QEvent::Show:
        watchWindow();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// Keys that nobody on the window took are offered to every button of the window, as a dialog
// offers Enter to its default button and Esc to its cancel button.
bool TuqButton::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedWindow && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (dialogKey(key->key(), key->modifiers())) {
            key->accept();
            // Returning true keeps the key from the remaining filters and the window, so one key
            // press clicks at most one button.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TuqButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintUqButton(painter, size(), m_look, {m_states.state, isEnabled(), m_states.focused}, m_caption, font());
}

void TuqButton::enterEvent(QEnterEvent *)
{
    repaintIf(m_states.mouseEnter(m_hotTrack));
}

void TuqButton::leaveEvent(QEvent *)
{
    repaintIf(m_states.mouseLeave());
}

void TuqButton::mousePressEvent(QMouseEvent *event)
{
    // Arming is separate from the pressed look: a press at x = 0 fails the strict bounds of
    // mouseDown but still arms, and a release inside rect(), which includes x = 0, then clicks.
    if (event->button() == Qt::LeftButton)
        m_clickArmed = true;
    if (m_states.mouseDown(event->button(), event->position().toPoint(), size())) {
        if (focusPolicy() & Qt::TabFocus)
            setFocus(Qt::MouseFocusReason);
        update();
    }
}

void TuqButton::mouseReleaseEvent(QMouseEvent *event)
{
    const bool inside = rect().contains(event->position().toPoint());
    repaintIf(m_states.mouseUp(inside, m_hotTrack));
    if (event->button() == Qt::LeftButton && m_clickArmed) {
        // Disarmed before click(), so a handler that runs during it finds the press already
        // finished.
        m_clickArmed = false;
        if (inside)
            click();
    }
}

void TuqButton::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
        repaintIf(m_states.spaceDown());
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        click();
        break;
    default:
        // Key events start out accepted; ignoring this one lets it travel up to the window, where
        // the buttons' filters see it.
        event->ignore();
    }
}

void TuqButton::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space) {
        // A held Space repeats only its press; the release that ends it clicks once.
        if (!event->isAutoRepeat()) {
            repaintIf(m_states.spaceUp());
            click();
        }
        return;
    }
    if (event->key() == Qt::Key_Escape && window() != this) {
        // The copy goes straight to the window, past any parents in between. The original stays
        // accepted, so it does not travel up as well and reach the window twice.
        QKeyEvent copy(QEvent::KeyRelease, event->key(), event->modifiers(), event->text());
        QCoreApplication::sendEvent(window(), &copy);
        return;
    }
    event->ignore();
}

void TuqButton::focusInEvent(QFocusEvent *)
{
    repaintIf(m_states.focusIn());
}

void TuqButton::focusOutEvent(QFocusEvent *)
{
    repaintIf(m_states.focusOut());
}

void TuqButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::FontChange)
        update();
    QWidget::changeEvent(event);
}
