#pragma once
// Acts on the emulated task dialog once it runs modally, so tests never block on it.

#include "common/taskdialog/KW.Dialogs.Template.h"

#include <QApplication>
#include <QTimer>
#include <QtTest>

#include <functional>

// Sends a key to whatever has the focus in the dialog, as a user typing would. Offscreen windows do not
// activate themselves, so this activates the dialog first (which moves Qt's default marker to the
// focused push button, as Windows does).
inline void typeKey(TKWCustomDialogTemplate *dialog, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QApplication::setActiveWindow(dialog);
    QWidget *target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
    QTest::keyClick(target, key, modifiers);
}

// Polls the event loop until a task dialog is shown modally, then runs `action` on it once.
inline void onTaskDialog(std::function<void(TKWCustomDialogTemplate *)> action)
{
    auto *timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto *dialog = qobject_cast<TKWCustomDialogTemplate *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        action(dialog);
    });
    timer->start();
}
