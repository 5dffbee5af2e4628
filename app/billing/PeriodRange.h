#pragma once
#include <QDate>
#include <QString>
#include <QVariantList>
#include <optional>

class IniFile;

// Which periods an invoice or report counts (OLE days): those wholly inside, beginning at or after
// `from` and ending at or before `to`. A period that begins at `to` belongs to the range after it,
// so back-to-back ranges count every period once, a zero-length one at the shared bound too.
// Compared at whole milliseconds, as times are stored.
struct TPeriodRange
{
    double from = 0;
    double to = 0;
};

// Whole days from the start of `first` to the midnight that ends `last`; none when `last` is
// before `first`.
std::optional<TPeriodRange> WholeDaysRange(const QDate &first, const QDate &last);

// Adds the range's condition on the begin and end of `periods` (a table or its alias) to `where`,
// its two values to `params`; nothing without a range.
void AddRangeCondition(QString &where, QVariantList &params, const QString &periods,
                       const std::optional<TPeriodRange> &range);

// The dates the invoice and report dialogs remember ([Reports] dtAfrom and dtATo); today where a
// date is missing or unreadable.
struct TRememberedDates
{
    QDate from;
    QDate to;
};
TRememberedDates ReadRememberedDates(const IniFile &ini, const QDate &today);
void WriteRememberedDates(IniFile &ini, const QDate &from, const QDate &to);

// Saves the settings a billing dialog keeps when it closes; when the file cannot be written, says
// so in an error box (the old file stays as it was) and returns false.
bool SaveDialogSettings(IniFile &ini);
