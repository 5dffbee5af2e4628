#include "app/data/WorkTimeText.h"

#include <cmath>
#include <cstdlib>

QString WorkTimeText(double value)
{
    // A period whose end lies before its start is shown with its length and a minus sign.
    const qint64 signedMs = std::llround(value * 86400000.0);
    const qint64 ms = std::llabs(signedMs);
    const QString text = QStringLiteral("%1h:%2m:%3s")
                             .arg(ms / 3600000)
                             .arg(ms / 60000 % 60)
                             .arg(ms / 1000 % 60);
    return signedMs < 0 ? QLatin1Char('-') + text : text;
}
