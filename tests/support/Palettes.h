#pragma once
#include <QApplication>
#include <QPalette>

// A light and a dark desktop colour scheme, for looks checked under both.
inline QPalette TestPalette(bool dark)
{
    if (!dark)
        return QPalette(QColor(0xEF, 0xEF, 0xEF));
    QPalette p(QColor(0x3A, 0x3A, 0x3A), QColor(0x2D, 0x2D, 0x2D));
    p.setColor(QPalette::WindowText, QColor(0xE8, 0xE8, 0xE8));
    p.setColor(QPalette::Base, QColor(0x1E, 0x1E, 0x1E));
    p.setColor(QPalette::Text, QColor(0xE8, 0xE8, 0xE8));
    p.setColor(QPalette::ButtonText, QColor(0xE8, 0xE8, 0xE8));
    p.setColor(QPalette::ToolTipBase, QColor(0x3A, 0x3A, 0x3A));
    p.setColor(QPalette::ToolTipText, QColor(0xE8, 0xE8, 0xE8));
    p.setColor(QPalette::Link, QColor(0x8A, 0xB4, 0xF8));
    return p;
}

// Sets the application's palette for a scope.
class PaletteScope
{
public:
    explicit PaletteScope(bool dark) : m_previous(QApplication::palette()) { QApplication::setPalette(TestPalette(dark)); }
    ~PaletteScope() { QApplication::setPalette(m_previous); }

private:
    QPalette m_previous;
};
