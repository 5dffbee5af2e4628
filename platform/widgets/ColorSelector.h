#pragma once
#include <QColor>
#include <QList>
#include <QPointer>
#include <QToolButton>

class QColorDialog;
class QMenu;

// Colours as the settings keep them: Windows colour values, 0x00BBGGRR.
QColor ColorFromWinColor(int value);
int WinColorFromColor(const QColor &color);

// A colour button with a drop-down palette: "Automatic" (the colour the owner gives it), forty
// colours to pick and "More Colors...", which opens the standard colour dialog.
class ColorSelector : public QToolButton
{
    Q_OBJECT
public:
    explicit ColorSelector(QWidget *parent = nullptr);

    int selectedColor() const { return m_color; }
    void setSelectedColor(int value);
    void setAutomaticColor(int value) { m_automatic = value; }

    // The palette's colours, row by row (Windows colour values).
    static const QList<int> &paletteColors();

    // "More Colors...": the standard colour dialog, opened without blocking; a colour confirmed
    // there becomes the selection. The dialog deletes itself when it closes.
    QColorDialog *showMoreColors();

signals:
    void colorChanged(int value);

private:
    void buildPalette();
    void updateSwatch();

    QMenu *m_menu;
    QPointer<QColorDialog> m_dialog;
    int m_color = 0;
    int m_automatic = 0;
};
