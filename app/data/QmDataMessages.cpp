/*
 * Keeps the one receiver of the data layer's messages, which is the log until setDataMessages()
 * puts another in its place.
 */
#include "app/data/QmDataMessages.h"

#include <QDebug>

namespace {

class LogMessages : public QmDataMessages
{
public:
    void inform(const QString &title, const QString &text, const QString &footer) override
    {
        qWarning().noquote() << QStringList{title, text, footer}.join(QLatin1Char('\n')).trimmed();
    }
    QString escaped(const QString &text) const override { return text; }
    void dataError(const SqlError &error, const QString &whatFailed) override
    {
        inform(QString(), whatFailed, error.text());
    }
};

LogMessages logMessages;
QmDataMessages *current = &logMessages;

} // namespace

QmDataMessages *setDataMessages(QmDataMessages *messages)
{
    // The log is reported as nullptr, so passing the returned value back in restores whatever was
    // there before, the log included.
    QmDataMessages *previous = current == &logMessages ? nullptr : current;
    current = messages ? messages : &logMessages;
    return previous;
}

QmDataMessages &dataMessages()
{
    return *current;
}
