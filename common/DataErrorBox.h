#pragma once
#include "platform/sql/SqlExec.h"

#include <utility>

// Shows a failed database operation in a message box: what failed (when given) above the
// database's error text.
void ShowDataError(const SqlError &error, const QString &whatFailed = QString());

// Runs op; a database error it throws is shown in a message box instead. False then.
template <typename Op>
bool WithDataErrorBox(Op &&op, const QString &whatFailed = QString())
{
    try {
        std::forward<Op>(op)();
        return true;
    } catch (const SqlError &e) {
        ShowDataError(e, whatFailed);
        return false;
    }
}
