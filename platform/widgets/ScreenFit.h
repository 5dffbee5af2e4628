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
// scroll area once; the button rows at the top or bottom of its box layout stay outside, in view,
// unless they are wider than the area (then they scroll too). Returns the client size the dialog
// can take.
QSize FitDialogToArea(QWidget *dialog, QSize wanted, const QRect &area);

// Fixes the dialog's size to `wanted` fitted to its screen, and moves it back inside that
// screen's free area when it sticks out.
void FixDialogOnScreen(QWidget *dialog, QSize wanted, const QWidget *anchor = nullptr);

// Fits any window to the free area of its screen: a fixed dialog as above; a window the user may
// resize gets a minimum no larger than the screen (its content scrolls when it needs more: a main
// window's central widget, a dialog's form), a size no larger, and moves back inside when placed
// by the program.
void FitWindowOnScreen(QWidget *window, const QWidget *anchor = nullptr);

// Whether the window is fitted: windows and dialogs with a frame, not menus, tooltips or balloons.
bool FitsToScreen(const QWidget *window);

// From now on every window of the application is fitted to its screen each time it shows, Qt's
// own dialogs (files, colours, printing, message boxes) included.
void KeepWindowsOnScreen();

// Centres the window with its frame in `area`, the frame inside it (the window's own size is left).
void CentreInArea(QWidget *window, const QRect &area);
