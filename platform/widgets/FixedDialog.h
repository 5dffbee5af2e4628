#pragma once
#include <QSize>

class QWidget;

// A dialog with a fixed border: the window manager is told to offer no minimize or maximize button
// (it offers them unless told otherwise, even when the size cannot change). Called before the
// dialog is first shown. Whenever it shows, a fixed size larger than the screen's free area is
// fitted to it (see ScreenFit).
void SetFixedDialogFrame(QWidget *dialog);

// The same, with this client size that cannot be changed.
void SetFixedDialogSize(QWidget *dialog, const QSize &clientSize);
