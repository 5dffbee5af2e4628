#pragma once
#include "app/data/QmReportQueries.h"

#include <QDate>
#include <QDateTime>
#include <optional>

class IniFile;

// The ranges the invoice and report dialogs build from what is typed (TPeriodRange, in app/data,
// says which periods a range counts).

// Whole days from the start of `first` to the midnight that ends `last`; none when `last` is
// before `first`.
std::optional<TPeriodRange> WholeDaysRange(const QDate &first, const QDate &last);

// From `first` to the end of the last second of `last` (dates and times of day as typed, wall
// clock; milliseconds dropped); none when `last` is not later than `first`.
std::optional<TPeriodRange> TimeOfDayRange(const QDateTime &first, const QDateTime &last);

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
// so and why in the settings' error box (the old file stays as it was) and returns false.
bool SaveDialogSettings(IniFile &ini);
