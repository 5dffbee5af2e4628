/*
 * Turns the days or times typed in a billing dialog into a range of OLE dates, and keeps a
 * dialog's dates in the settings. Both range functions give an end just past the last unit asked
 * for. A dialog writes its values into the IniFile first and calls SaveDialogSettings last.
 */
#include "app/billing/PeriodRange.h"

#include "app/billing/qmbInvoiceText.h"
#include "app/controls/FormatDateTime.h"
#include "common/SettingsNotSaved.h"
#include "platform/ini/IniFile.h"
#include "platform/sql/OleDate.h"

std::optional<TPeriodRange> WholeDaysRange(const QDate &first, const QDate &last)
{
    if (last < first)
        return std::nullopt;
    // 1 March to 1 March runs from midnight on the 1st to midnight on the 2nd.
    return TPeriodRange{toOleDate(WallClock(first, QTime(0, 0))), toOleDate(WallClock(last.addDays(1), QTime(0, 0)))};
}

std::optional<TPeriodRange> TimeOfDayRange(const QDateTime &first, const QDateTime &last)
{
    const QDateTime from = WholeSeconds(WallClock(first)), to = WholeSeconds(WallClock(last));
    // Compared after the milliseconds are gone: 10:00:00.2 to 10:00:00.9 gives no range.
    if (to <= from)
        return std::nullopt;
    return TPeriodRange{toOleDate(from), toOleDate(to.addSecs(1))};
}

namespace {
const QString kSection = QStringLiteral("Reports");
}

TRememberedDates ReadRememberedDates(const IniFile &ini, const QDate &today)
{
    const QDate from = ParseShortDate(ini.readString(kSection, QStringLiteral("dtAfrom")));
    const QDate to = ParseShortDate(ini.readString(kSection, QStringLiteral("dtATo")));
    return {from.isValid() ? from : today, to.isValid() ? to : today};
}

void WriteRememberedDates(IniFile &ini, const QDate &from, const QDate &to)
{
    ini.writeString(kSection, QStringLiteral("dtAfrom"), ShortDateText(from));
    ini.writeString(kSection, QStringLiteral("dtATo"), ShortDateText(to));
}

bool SaveDialogSettings(IniFile &ini)
{
    SettingsSaves saves;
    saves.save(ini);
    return saves.report();
}
