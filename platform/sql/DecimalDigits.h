#pragma once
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
