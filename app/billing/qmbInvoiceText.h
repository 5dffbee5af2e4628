#pragma once
#include "platform/sql/Currency.h"

#include <QDate>
#include <QDateTime>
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

// A period's amount: rate x hours rounded to 1/10000 (ties to even), then to whole cents (halves
// away from zero). Exact: computed from the duration's whole milliseconds, never in floating point.
Currency InvoiceAmount(Currency rate, qint64 durationMs);

// Money as the invoice prints it ("%2.2m"): the currency symbol, thousands separated by ",", two
// decimals ("$1,234.50", "-$3.00").
QString InvoiceMoneyText(Currency value, const QString &symbol);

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
