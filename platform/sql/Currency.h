#pragma once
#include <QtGlobal>
#include <compare>
#include <optional>

// Money as a count of 1/10000 units, the way the data file's money columns are meant. Values enter
// and leave as REAL only at the database boundary (fromDouble/toDouble).
class Currency
{
public:
    constexpr Currency() = default;
    static constexpr Currency fromUnits(qint64 units) { Currency c; c.m_units = units; return c; }
    static Currency fromDouble(double value);   // rounded to the nearest 1/10000

    constexpr qint64 units() const { return m_units; }
    double toDouble() const { return double(m_units) / 10000.0; }

    constexpr Currency operator+(Currency o) const { return fromUnits(m_units + o.m_units); }
    constexpr Currency operator-(Currency o) const { return fromUnits(m_units - o.m_units); }
    constexpr Currency operator-() const { return fromUnits(-m_units); }
    constexpr auto operator<=>(const Currency &) const = default;

    // True when the data file's REAL column gives this value back unchanged.
    bool isStorable() const { return fromDouble(toDouble()) == *this; }

    // rate x duration, as an exact fraction rounded once to 1/10000 (halves to even); nothing when
    // the amount does not fit.
    static std::optional<Currency> amountFor(Currency hourlyRate, qint64 milliseconds);

private:
    qint64 m_units = 0;
};
