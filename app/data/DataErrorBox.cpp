/*
 * Escapes a database error's text and shows it in a box.
 */
#include "app/data/DataErrorBox.h"

#include "common/klaCoreMsgDX.h"

void ShowDataError(const SqlError &error)
{
    TaskInfoBox(QString(), EscapeMessageText(error.text()), QString());
}
