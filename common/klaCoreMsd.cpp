/*
 * Draws and runs a flat, rounded push button on top of a plain QWidget. The base control turns
 * mouse, key, focus and hover events into bits of one state word, and a changed bit schedules the
 * repaint that shows it. A left-button release inside the control or an Enter or Space key-down
 * ends in the virtual Click(). The button's override first passes its modal result to the
 * enclosing form, then lets the base emit clicked(). A form can also send its keys through
 * DialogKey, which looks for a matching default or cancel button.
 */
#include "common/klaCoreMsd.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>

// The lowest byte is red, so 0xDDFFFF gives red 255, green 255 and blue 221, a pale yellow. Bits
// above the low 24 are ignored.
QColor ColorFromBGR(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// ---------------------------------------------------------------------------------------------

TCustom2KControl::TCustom2KControl(QWidget *parent) : QWidget(parent), m_color(ColorFromBGR(0xDDFFFF))
{
    setFocusPolicy(Qt::StrongFocus);   // TabStop
    setAttribute(Qt::WA_Hover);
}

void TCustom2KControl::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void TCustom2KControl::setCaption(const QString &caption)
{
    m_caption = caption;
    update();
}

void TCustom2KControl::Click()
{
    emit clicked();
}

// The old word is compared with the new one so that repeated events, such as auto-repeated
// key-downs, do not trigger needless repaints.
void TCustom2KControl::setState(TFocusState state, bool on)
{
    const TFocusStates before = m_focusStates;
    m_focusStates = on ? (m_focusStates | state) : (m_focusStates & ~unsigned(state));
    if (before != m_focusStates)
        update();
}

void TCustom2KControl::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        if (focusPolicy() != Qt::NoFocus)
            setFocus(Qt::MouseFocusReason);
        setState(fsPressed, true);
        // QWidget's own handler ignores the press, so it must be accepted after that call or it
        // would travel on to the parent.
        event->accept();
    }
}

void TCustom2KControl::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // Read the bit before it is cleared. A release counts as a click only if this control still
    // held the pressed state, and dragging off the button before letting go cancels it.
    const bool wasPressed = m_focusStates & fsPressed;
    setState(fsPressed, false);
    // A release over the button is the click of a push button.
    if (wasPressed && rect().contains(event->position().toPoint()))
        Click();
}

void TCustom2KControl::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        // Every key-down clicks, so a held key repeats the click.
        setState(fsPressed, true);
        event->accept();
        // Click() comes after the state change and the accept, so handlers of clicked() already
        // find the control in its pressed state.
        Click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TCustom2KControl::keyReleaseEvent(QKeyEvent *event)
{
    // A held key also sends auto-repeat releases. They are passed to the base class so that the
    // button stays drawn as pressed until the real release.
    if (!event->isAutoRepeat()
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        setState(fsPressed, false);
        event->accept();
        return;
    }
    QWidget::keyReleaseEvent(event);
}

void TCustom2KControl::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    setState(fsKeyboardCaptured, true);
}

void TCustom2KControl::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    setState(fsKeyboardCaptured, false);
}

void TCustom2KControl::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setState(fsMouseCaptured, true);
}

void TCustom2KControl::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    setState(fsMouseCaptured, false);
}

// ---------------------------------------------------------------------------------------------

namespace {

// `ellipse` is the full diameter of the corner, not its radius: 5 gives corners with a radius of
// 2.5.
QPainterPath roundedPath(const QRectF &rect, qreal ellipse)
{
    QPainterPath path;
    path.addRoundedRect(rect, ellipse / 2, ellipse / 2);
    return path;
}

} // namespace

TkvButton::TkvButton(QWidget *parent) : TCustom2KControl(parent)
{
    resize(115, 25);
}

void TkvButton::setDefault(bool on)
{
    m_default = on;
    update();
}

// The result reaches the form before clicked() is emitted, so a connected slot can read or replace
// it.
void TkvButton::Click()
{
    QWidget *form = window();
    if (form != this) {
        // indexOfProperty finds only properties declared in the class, not dynamic ones. A
        // declared "ModalResult" takes precedence even when the form is a QDialog.
        if (form->metaObject()->indexOfProperty("ModalResult") >= 0)
            form->setProperty("ModalResult", m_modalResult);
        else if (auto *dialog = qobject_cast<QDialog *>(form)) {
            // done() ends the dialog, so a button whose result is 0 only resets the stored result
            // and leaves the dialog open.
            if (m_modalResult != 0)
                dialog->done(m_modalResult);
            else
                dialog->setResult(0);
        }
    }
    TCustom2KControl::Click();
}

bool TkvButton::DialogKey(QWidget *form, QKeyEvent *event)
{
    // The keypad modifier is not in this mask, so Enter on the numeric keypad works like Return.
    if (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool esc = event->key() == Qt::Key_Escape;
    if (!enter && !esc)
        return false;
    // The search covers nested children too, and the first match wins if several buttons are
    // marked default or cancel.
    const auto buttons = form->findChildren<TkvButton *>();
    for (TkvButton *button : buttons) {
        const bool canFocus = button->isVisibleTo(form) && button->isEnabled()
                              && button->focusPolicy() != Qt::NoFocus;
        if (canFocus && ((enter && button->isDefault()) || (esc && button->isCancel()))) {
            button->Click();
            event->accept();
            return true;
        }
    }
    return false;
}

// The mask clips both painting and mouse hits to the rounded shape. It depends on the size, so
// resizeEvent rebuilds it.
void TkvButton::UpdateRegion()
{
    const QPainterPath path = roundedPath(QRectF(rect()), 5);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void TkvButton::resizeEvent(QResizeEvent *event)
{
    TCustom2KControl::resizeEvent(event);
    UpdateRegion();
}

void TkvButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), color());
    painter.setFont(font());

    // The half-pixel inset puts the one-pixel pen on pixel centres: a width of 115 runs from 0.5
    // to 114.5, which keeps the line inside the widget.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const QPalette pal = palette();
    auto frame = [&](const QPointF &by, const QColor &c) {
        painter.setPen(QPen(c, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(roundedPath(outline.translated(by), 5));
    };
    frame(QPointF(0, 0), pal.color(QPalette::Button));
    // Pressed is tested first and so wins over hover. The frame moved by (1, 1) shows inside the
    // top and left edges while its other sides fall outside the widget, and (-1, -1) does the
    // opposite. Shadow at the top left looks sunken; swapping the two colours looks raised.
    if (focusStates() & fsPressed) {
        frame(QPointF(1, 1), pal.color(QPalette::Shadow));
        frame(QPointF(-1, -1), pal.color(QPalette::Base));
    } else if (focusStates() & fsMouseCaptured) {
        frame(QPointF(1, 1), pal.color(QPalette::Base));
        frame(QPointF(-1, -1), pal.color(QPalette::Shadow));
    }
    DrawCaption(painter, rect());
}

void TkvButton::DrawCaption(QPainter &painter, const QRect &rect)
{
    QString text = caption();
    // Accelerator marks are not drawn.
    text.replace(QLatin1String("&&"), QStringLiteral("\x01"));
    // Doubled marks are already parked as a control character, so only single ones go here: "A&&B
    // &C" is drawn as "A&B C".
    text.remove(QLatin1Char('&'));
    text.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    const QFontMetrics fm(painter.font());
    const QString shown = fm.elidedText(text, Qt::ElideRight, rect.width());
    painter.setPen(isEnabled() ? palette().color(QPalette::ButtonText)
                               : palette().color(QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, shown);
    if ((focusStates() & fsKeyboardCaptured) || hasFocus()) {
        QRect extent = fm.boundingRect(shown);
        // boundingRect is measured from the text's baseline origin, so it has to be centred on the
        // button to surround the drawn caption.
        extent.moveCenter(rect.center());
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = extent;
        option.backgroundColor = color();
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
