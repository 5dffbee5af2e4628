#pragma once
#include <QList>
#include <QRect>
#include <QSize>

class QWidget;

// `r` shrunk to the size of `area` where larger, then moved inside it.
QRect FitRectInArea(QRect r, const QRect &area);

// The free area of the screen `widget` shows on: the screen of `anchor` when given, else the
// widget's own, else the primary screen.
QRect AvailableAreaFor(const QWidget *widget, const QWidget *anchor = nullptr);

// The window frame around a top-level widget: as the window manager drew it once shown, a
// title bar's worth before.
QSize FrameExtra(const QWidget *window);

// Fits a dialog of client size `wanted` into `area`. When it does not fit, its form moves into a
// scroll area once; the button rows at the top or bottom of its box layout stay outside, in view. Returns the client size the dialog can take.
QSize FitDialogToArea(QWidget *dialog, QSize wanted, const QRect &area);

// Fixes the dialog's size to `wanted` fitted to its screen, and moves it back inside that
// screen's free area when it sticks out.
void FixDialogOnScreen(QWidget *dialog, QSize wanted, const QWidget *anchor = nullptr);
