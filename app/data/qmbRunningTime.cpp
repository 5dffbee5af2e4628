#include "app/data/qmbRunningTime.h"

#include <QLocale>

QString ElapsedText(qint64 msecs)
{
    const qint64 secs = msecs > 0 ? msecs / 1000 : 0;
    return QStringLiteral("%1:%2:%3")
        .arg(secs / 3600, 2, 10, QLatin1Char('0'))
        .arg((secs / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(secs % 60, 2, 10, QLatin1Char('0'));
}

QString LongTimeText(const QTime &time)
{
    QString format = QLocale().timeFormat(QLocale::LongFormat);
    // The locale's long form may end in a zone name, which a time of day does not need.
    format.remove(QLatin1Char('t'));
    format = format.trimmed();
    return QLocale().toString(time, format);
}

QString RunningTimeText(const QString &task, const QDateTime &begin, const QDateTime &now)
{
    return QStringLiteral("Task: ") + task + QStringLiteral(" - Begin: ") + LongTimeText(begin.time())
           + QStringLiteral(" - ") + LongTimeText(now.time()) + QStringLiteral(" - ")
           + ElapsedText(begin.msecsTo(now)) + QLatin1Char(' ');
}
