/*
 * Shows database errors in a message box, either immediately or through the event queue.
 */
#include "common/DataErrorBox.h"

#include "common/klaCoreMsgDX.h"

#include <QCoreApplication>

#include <utility>

void ShowDataError(const SqlError &error, const QString &whatFailed)
{
    if (whatFailed.isEmpty())
        TaskInfoBox(QString(), EscapeMessageText(error.text()), QString());
    else
        TaskInfoBox(QString(), whatFailed, EscapeMessageText(error.text()));
}

void ShowDataErrorLater(const SqlError &error)
{
    static bool pending = false;
    if (std::exchange(pending, true))
        return;
    QMetaObject::invokeMethod(
        qApp,
        [error] {
            // Reset before the box opens, so a failure during its event loop queues a box again.
            pending = false;
            ShowDataError(error);
        },
        Qt::QueuedConnection);
}
