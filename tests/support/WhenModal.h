#pragma once
#include <QApplication>
#include <QObject>
#include <QTimer>

#include <functional>

// Runs handler on the first modal dialog of type T that opens.
template <class T>
void whenModal(std::function<void(T *)> handler)
{
    auto *timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, handler] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->stop();
            timer->deleteLater();
            handler(dialog);
        }
    });
    timer->start(10);
}
