#include "common/DataErrorBox.h"

#include "common/klaCoreMsgDX.h"

void ShowDataError(const SqlError &error, const QString &whatFailed)
{
    if (whatFailed.isEmpty())
        TaskInfoBox(QString(), EscapeMessageText(error.text()), QString());
    else
        TaskInfoBox(QString(), whatFailed, EscapeMessageText(error.text()));
}
