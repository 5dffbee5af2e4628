#pragma once
#include <QColor>
#include <QPushButton>

// Windows colour values (red in bits 0-7, green 8-15, blue 16-23) as they are stored. Values outside
// 0..0xFFFFFF (the system colours) give an invalid colour.
QColor ColorFromColorRef(qint64 value);
qint64 ColorRefFromColor(const QColor &color);

// A colour editor: shows the colour as a swatch with its hex text; a click picks another one.
class ColorEdit : public QPushButton
{
    Q_OBJECT
public:
    explicit ColorEdit(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    // Shows the colour (an invalid one shows nothing); does not emit colorEdited.
    void setColor(const QColor &color);

signals:
    // The user picked a colour.
    void colorEdited(const QColor &color);

private:
    void pick();
    QColor m_color;
};
