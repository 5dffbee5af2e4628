#pragma once
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <optional>

class IniFile;

// Which periods an invoice or report counts (OLE days): a period belongs to the range in which it
// begins, at or after `from` and before `to`, however long it runs. Back-to-back ranges so bill
// every period exactly once, one across the midnight between them too. Running periods have no
// amount yet and never count. Compared at whole milliseconds, as times are stored.
struct TPeriodRange
{
    double from = 0;
    double to = 0;
};

// Whole days from the start of `first` to the midnight that ends `last`; none when `last` is
// before `first`.
std::optional<TPeriodRange> WholeDaysRange(const QDate &first, const QDate &last);

// From `first` to the end of the last second of `last` (dates and times of day as typed, wall
// clock; milliseconds dropped); none when `last` is not later than `first`.
std::optional<TPeriodRange> TimeOfDayRange(const QDateTime &first, const QDateTime &last);

// Adds the range's condition on the begin of `periods` (a table or its alias) to `where`, its two
// values to `params`; nothing without a range. The callers' queries keep running periods out.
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
