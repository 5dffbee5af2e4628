/*
 * Runs a drop-down button that holds one colour as a Windows integer and shows it as a swatch. The
 * constructor builds a menu with an automatic choice, a grid of fixed colours and an entry that
 * opens a full colour dialog. All three routes end in setSelectedColor, which stores the value,
 * redraws the button and emits colorChanged.
 */
#include "platform/widgets/ColorSelector.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {
QIcon swatchIcon(const QColor &color, QSize size)
{
    QPixmap pixmap(size);
    pixmap.fill(color);
    QPainter painter(&pixmap);
    painter.setPen(QColor(128, 128, 128));
    // A one-pixel outline reaches one pixel past the given width and height, hence the -1: a 48 x
    // 14 icon gets a 47 x 13 rectangle that stays inside it.
    painter.drawRect(0, 0, size.width() - 1, size.height() - 1);
    return QIcon(pixmap);
}
}

QColor ColorFromWinColor(int value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Packs red lowest and drops alpha: RGB 0x993300 (red 0x99, green 0x33, blue 0) becomes 0x003399.
int WinColorFromColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}

// The list is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const QList<int> &ColorSelector::paletteColors()
{
    // The usual five rows of eight, dark to light, written as RGB and kept as Windows values.
    static const QList<int> colors = [] {
        const unsigned rgb[] = {
            0x000000, 0x993300, 0x333300, 0x003300, 0x003366, 0x000080, 0x333399, 0x333333,
            0x800000, 0xFF6600, 0x808000, 0x008000, 0x008080, 0x0000FF, 0x666699, 0x808080,
            0xFF0000, 0xFF9900, 0x99CC00, 0x339966, 0x33CCCC, 0x3366FF, 0x800080, 0x969696,
            0xFF00FF, 0xFFCC00, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x00CCFF, 0x993366, 0xC0C0C0,
            0xFF99CC, 0xFFCC99, 0xFFFF99, 0xCCFFCC, 0xCCFFFF, 0x99CCFF, 0xCC99FF, 0xFFFFFF,
        };
        QList<int> list;
        for (unsigned c : rgb)
            list << WinColorFromColor(QColor::fromRgb(c));
        return list;
    }();
    return colors;
}

ColorSelector::ColorSelector(QWidget *parent)
    : QToolButton(parent), m_menu(new QMenu(this))
{
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    // Must come before updateSwatch, which draws the swatch at iconSize().
    setIconSize(QSize(48, 14));
    setMenu(m_menu);
    buildPalette();
    updateSwatch();
}

void ColorSelector::setSelectedColor(int value)
{
    // Keeps the low 24 bits, so -1 becomes 0xFFFFFF (white). The comparison below uses the masked
    // value, and setting the current colour again emits nothing.
    value &= 0xFFFFFF;
    if (value == m_color)
        return;
    m_color = value;
    updateSwatch();
    emit colorChanged(value);
}

void ColorSelector::buildPalette()
{
    // Created without a parent; the widget action at the end takes ownership of it, and the
    // layouts give the buttons to the panel.
    auto *panel = new QWidget;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);

    auto *automatic = new QToolButton;
    automatic->setObjectName(QStringLiteral("btnAutomatic"));
    automatic->setText(QStringLiteral("Automatic"));
    automatic->setAutoRaise(true);
    automatic->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(automatic, &QToolButton::clicked, this, [this] {
        // A click on a widget embedded in a menu does not close the menu, so each handler does it
        // before acting.
        m_menu->close();
        // m_automatic is read at the click, not when the palette is built, so a later change to it
        // counts.
        setSelectedColor(m_automatic);
    });
    column->addWidget(automatic);

    auto *grid = new QGridLayout;
    grid->setSpacing(2);
    const QList<int> &colors = paletteColors();
    for (int i = 0; i < colors.size(); ++i) {
        const int value = colors.at(i);
        auto *swatch = new QToolButton;
        swatch->setObjectName(QStringLiteral("swatch%1").arg(i));
        swatch->setAutoRaise(true);
        swatch->setIconSize(QSize(14, 14));
        swatch->setIcon(swatchIcon(ColorFromWinColor(value), QSize(14, 14)));
        swatch->setToolTip(ColorFromWinColor(value).name().toUpper());
        // value is captured by copy, as the loop variable is gone by the time of the click.
        connect(swatch, &QToolButton::clicked, this, [this, value] {
            m_menu->close();
            setSelectedColor(value);
        });
        // Eight to a row: i = 10 lands in row 1, column 2.
        grid->addWidget(swatch, i / 8, i % 8);
    }
    column->addLayout(grid);

    auto *more = new QToolButton;
    more->setObjectName(QStringLiteral("btnMoreColors"));
    more->setText(QStringLiteral("More Colors..."));
    more->setAutoRaise(true);
    more->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(more, &QToolButton::clicked, this, [this] {
        m_menu->close();
        showMoreColors();
    });
    column->addWidget(more);

    auto *action = new QWidgetAction(m_menu);
    action->setDefaultWidget(panel);
    m_menu->addAction(action);
}

// Returns while the dialog is still open; the choice arrives later through colorSelected, which a
// cancelled dialog does not emit.
QColorDialog *ColorSelector::showMoreColors()
{
    // One dialog at a time: a second request brings the open one to the front. As the dialog
    // deletes itself on closing, this test relies on m_dialog being null afterwards.
    if (m_dialog) {
        m_dialog->raise();
        return m_dialog;
    }
    m_dialog = new QColorDialog(ColorFromWinColor(m_color), window());
    m_dialog->setObjectName(QStringLiteral("dlgMoreColors"));
    m_dialog->setOption(QColorDialog::DontUseNativeDialog);
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_dialog, &QColorDialog::colorSelected, this,
            [this](const QColor &color) { setSelectedColor(WinColorFromColor(color)); });
    m_dialog->open();
    return m_dialog;
}

// Has to follow every change of m_color, as the icon and tooltip are drawn from it only here.
void ColorSelector::updateSwatch()
{
    const QColor color = ColorFromWinColor(m_color);
    setIcon(swatchIcon(color, iconSize()));
    setToolTip(color.name().toUpper());
}
