#pragma once
#include "platform/sql/SqlExec.h"

#include <utility>

// Shows a failed database operation's error text in a message box.
void ShowDataError(const SqlError &error);

// Runs op; a database error it throws is shown in a message box instead. False then.
template <typename Op>
bool WithDataErrorBox(Op &&op)
{
    try {
        std::forward<Op>(op)();
        return true;
    } catch (const SqlError &e) {
        ShowDataError(e);
        return false;
    }
}
