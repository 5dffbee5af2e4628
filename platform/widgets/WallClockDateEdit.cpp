#include "platform/widgets/WallClockDateEdit.h"
#include "platform/sql/OleDate.h"

#include <QDateTimeEdit>

void UseWallClock(QDateTimeEdit *edit)
{
    // Read first: switching the box to UTC converts its values through the local zone.
    const QDateTime value = edit->dateTime(), first = edit->minimumDateTime(), last = edit->maximumDateTime();
    edit->setTimeSpec(Qt::UTC);
    edit->setDateTimeRange(WallClock(first), WallClock(last));
    edit->setDateTime(WallClock(value));
}
