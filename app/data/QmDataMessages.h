#pragma once
#include "platform/sql/SqlExec.h"

#include <QString>
#include <utility>

// How the data layer tells the user what happened: the program supplies message boxes. Until it
// does (tools without windows), the texts go to the log.
class QmDataMessages
{
public:
    virtual ~QmDataMessages() = default;
    // One message: a title, the text and a footer below it.
    virtual void inform(const QString &title, const QString &text, const QString &footer) = 0;
    // Outside text (a path, a database's error) as the message shows it written.
    virtual QString escaped(const QString &text) const = 0;
    // A failed database operation: what failed (when given) above the database's error text.
    virtual void dataError(const SqlError &error, const QString &whatFailed) = 0;
};

// Replaces the messages; returns the previous ones (not owned). nullptr restores the log.
QmDataMessages *setDataMessages(QmDataMessages *messages);
QmDataMessages &dataMessages();

// Runs op; a database error it throws is told through dataMessages() instead. False then.
template <typename Op>
bool WithDataMessage(Op &&op, const QString &whatFailed = QString())
{
    try {
        std::forward<Op>(op)();
        return true;
    } catch (const SqlError &e) {
        dataMessages().dataError(e, whatFailed);
        return false;
    }
}
