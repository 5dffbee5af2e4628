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

// The same box, shown once the event loop runs again: for a read inside a change announcement,
// where a message box would run its event loop in the middle of every other listener's work.
// Failures until then are told once, by the first.
void ShowDataErrorLater(const SqlError &error);

// Runs op; a database error it throws is shown by ShowDataErrorLater. False then.
template <typename Op>
bool WithDataErrorLater(Op &&op)
{
    try {
        std::forward<Op>(op)();
        return true;
    } catch (const SqlError &e) {
        ShowDataErrorLater(e);
        return false;
    }
}
