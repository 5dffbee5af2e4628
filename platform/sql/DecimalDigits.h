#pragma once
#include "platform/sql/Currency.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <type_traits>

// Appends a number of at least zero in ASCII digits, with leading zeros up to width (at most 20),
// whatever the locale; for texts written every second or for each row of an export.
template <class Text>
void AppendDecimal(Text &out, qint64 value, int width)
{
    static_assert(std::is_same_v<Text, QString> || std::is_same_v<Text, QByteArray>);
    Q_ASSERT(value >= 0 && width <= 20);
    char digits[24];
    int n = 0;
    do {
        digits[n++] = char('0' + value % 10);
        value /= 10;
    } while (value > 0 || n < width);
    while (n > 0) {
        if constexpr (std::is_same_v<Text, QString>)
            out += QLatin1Char(digits[--n]);
        else
            out += digits[--n];
    }
}

// Appends money as a plain number another program reads: "-" for a negative, the whole units, "."
// and two decimals, the third and fourth only while they are not 0 ("-1234.5" gives "-1234.50",
// 0.015 gives "0.015"); no currency sign, no thousands separator, whatever the locale.
template <class Text>
void AppendCurrencyDecimal(Text &out, Currency value)
{
    const qint64 units = value.units();
    // The magnitude of the smallest value does not fit qint64; unsigned does.
    const quint64 a = units < 0 ? quint64(0) - quint64(units) : quint64(units);
    const auto put = [&out](char c) {
        if constexpr (std::is_same_v<Text, QString>)
            out += QLatin1Char(c);
        else
            out += c;
    };
    if (units < 0)
        put('-');
    AppendDecimal(out, qint64(a / 10000), 1);
    put('.');
    qint64 decimals = qint64(a % 10000);
    int width = 4;
    while (width > 2 && decimals % 10 == 0) {
        decimals /= 10;
        --width;
    }
    AppendDecimal(out, decimals, width);
}
