/*
 * Converts between stored colour integers and QColor, and runs a button that shows one colour and
 * lets the user change it. A click opens a modal dialog; a new choice goes through setColor and is
 * then announced.
 */
#include "platform/widgets/ColorEdit.h"

#include <QColorDialog>
#include <QPixmap>

QColor ColorFromColorRef(qint64 value)
{
    if (value < 0 || value > 0xFFFFFF)
        return {};
    // Red is the lowest byte: 0x0000FF gives pure red, 0xFF0000 pure blue.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

qint64 ColorRefFromColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return qint64(rgb.red()) | (qint64(rgb.green()) << 8) | (qint64(rgb.blue()) << 16);
}

ColorEdit::ColorEdit(QWidget *parent) : QPushButton(parent)
{
    setStyleSheet(QStringLiteral("text-align: left; padding-left: 6px;"));
    setIconSize(QSize(40, 14));
    connect(this, &QPushButton::clicked, this, &ColorEdit::pick);
}

void ColorEdit::setColor(const QColor &color)
{
    m_color = color;
    if (!color.isValid()) {
        setIcon({});
        setText({});
        return;
    }
    QPixmap swatch(iconSize());
    swatch.fill(color);
    setIcon(QIcon(swatch));
    setText(color.name(QColor::HexRgb).toUpper());
}

void ColorEdit::pick()
{
    const QColor chosen = QColorDialog::getColor(m_color.isValid() ? m_color : QColor(Qt::white), this);
    // A cancelled dialog returns an invalid colour, so cancelling or picking the same colour emits
    // nothing.
    if (!chosen.isValid() || chosen == m_color)
        return;
    // Set before the signal, so a listener calling color() gets the new value.
    setColor(chosen);
    emit colorEdited(chosen);
}
