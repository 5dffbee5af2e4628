#pragma once
#include "app/data/PeriodFigures.h"
#include "platform/sql/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

// The rules behind the invoice's texts and amounts, free of windows and queries.

// The Access date-time literal of an OLE date, built part by part: #mm/dd/yyyy hh:nn:ss# (24-hour,
// seconds cut, not rounded). 13 April 2021 + 0.9999 gives #04/13/2021 23:59:51#.
QString AccessDateLiteral(double value);

// The wall-clock date and time of an OLE date, as they are stored (no time-zone step; the result
// is marked UTC only so that Qt leaves it alone).
QDateTime OleWallClock(double value);
// Whole milliseconds of an OLE date (how its time is stored).
qint64 OleMilliseconds(double value);

// A task's work time in the task list: hours:minutes:seconds, the hours counting past a day
// ("37:30:12"); seconds cut.
QString TaskWorkTimeText(double days);

// TimeToHours: a duration in days as work-time text ("36h:0m:0s"). A list stands for its first
// element; empty or unreadable text counts as 0; a negative duration gives "BAD DATE".
QString TimeToHours(const QVariant &argument);

// Money as a person reads it on the invoice, in `locale` whole: its digits, separators, currency
// symbol and where the symbol and sign stand ("$1,234.50" and "($3.00)" in en_US, "1.234,50 €" in
// de_DE, "₺248,58" in tr_TR); always two decimals, the amount rounded to whole cents.
QString InvoiceMoneyText(Currency value, const QLocale &locale);
// A billing rate the same way, with the decimals it is billed with: two, or three or four while
// they are not 0 ("$0.015", "12,3456 €"); never rounded.
QString InvoiceRateText(Currency rate, const QLocale &locale);

// An address block: the kept lines, each followed by CR LF. A line is kept when it is not empty once
// blanks and control characters are trimmed; the untrimmed text is what goes in. Lines: address 1,
// address 2, city + " " + state + " " + ZIP, tel 1 + " " + tel 2, fax 1 + " " + fax 2, email, website.
struct TAddress
{
    QString sAddress1, sAddress2, sCity, sState, sZIP, sTel1, sTel2, sFax1, sFax2, sEmail, sWebsite;
};
QString AddressBlock(const TAddress &address);

// DATEX: the invoice date in the program's fixed short format "mm/dd/yyyy".
QString ShortDateText(const QDate &date);
// A short date written by ShortDateText; an invalid date when text is not one.
QDate ParseShortDate(const QString &text);
