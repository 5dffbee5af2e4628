#pragma once
#include <QDate>
#include <QString>
#include <QVariantList>
#include <optional>

class IniFile;

// Which periods an invoice or report counts: those that begin at or after `from` and end before
// `toExclusive` (OLE days).
struct TPeriodRange
{
    double from = 0;
    double toExclusive = 0;
};

// Whole days from the start of `first` to the last millisecond of `last`; none when `last` is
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
