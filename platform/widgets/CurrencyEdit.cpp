/*
 * Converts between Currency values, counted in ten-thousandths, and text, and builds a line edit
 * on the two directions. When the box loses the focus its text is parsed and, if that succeeds,
 * written back in display form; text that is refused stays as typed.
 */
#include "platform/widgets/CurrencyEdit.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <limits>

namespace {
// Whole units of the largest value (922337203685477.5807).
constexpr qint64 kMaxWhole = std::numeric_limits<qint64>::max() / 10000;
constexpr qint64 kMaxFraction = std::numeric_limits<qint64>::max() % 10000;

QString groupThousands(const QString &digits)
{
    QString out;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A comma goes in wherever the digits still to come are a multiple of three: "1234567" (n
        // = 7) gets one at i = 1 and i = 4, giving "1,234,567".
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits.at(i);
    }
    return out;
}
}

QString FormatCurrencyText(Currency value, CurrencyDisplay display)
{
    const qint64 units = value.units();
    const bool negative = units < 0;
    // The magnitude of the smallest value does not fit qint64; unsigned does.
    const quint64 magnitude = negative ? quint64(0) - quint64(units) : quint64(units);
    QString whole = QString::number(magnitude / 10000);
    // Padding keeps the zeros after the point: 10005 units split into 1 and "5", shown as
    // "1.0005".
    QString fraction = QString::number(magnitude % 10000).rightJustified(4, QLatin1Char('0'));
    // Decimals beyond the second are shown while they are not 0, so the text keeps the value.
    while (fraction.size() > 2 && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    if (display == CurrencyDisplay::GroupedParentheses) {
        const QString text = groupThousands(whole) + QLatin1Char('.') + fraction;
        return negative ? QLatin1Char('(') + text + QLatin1Char(')') : text;
    }
    const QString text = whole + QLatin1Char('.') + fraction;
    return negative ? QLatin1Char('-') + text : text;
}

bool ParseCurrencyText(const QString &text, Currency &value)
{
    QString t = text.trimmed();
    if (t.isEmpty()) {
        value = Currency();
        return true;
    }
    bool negative = false;
    if (t.startsWith(QLatin1Char('(')) && t.endsWith(QLatin1Char(')'))) {
        negative = true;
        t = t.mid(1, t.size() - 2).trimmed();
    } else if (t.startsWith(QLatin1Char('-'))) {
        negative = true;
        t = t.mid(1);
    }
    // Commas are absent or in strict groups of three: "1,234" matches, "12,34" does not. Either
    // part may be empty, as in ".5" and "5.", but not both.
    static const QRegularExpression number(
        QStringLiteral("^(\\d{1,3}(?:,\\d{3})+|\\d*)(?:\\.(\\d*))?$"));
    const QRegularExpressionMatch m = number.match(t);
    if (!m.hasMatch())
        return false;
    QString whole = m.captured(1);
    whole.remove(QLatin1Char(','));
    const QString fraction = m.captured(2);
    if (whole.isEmpty() && fraction.isEmpty())
        return false;
    // Zeros in front must not count towards the length. kMaxWhole has fifteen digits, so anything
    // longer is out of range, and what remains converts without overflow.
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.size() > 15)
        return false;
    qint64 w = whole.isEmpty() ? 0 : whole.toLongLong();
    // Scaled to ten-thousandths: "5" becomes 5000. For 12.99995 this gives 9999, which rounds up
    // to 10000 and carries, making 13.0000.
    qint64 f = fraction.left(4).leftJustified(4, QLatin1Char('0')).toLongLong();
    // Decimals beyond the four a Currency holds round the amount, halves away from zero.
    if (fraction.size() > 4 && fraction.at(4) >= QLatin1Char('5') && ++f == 10000) {
        f = 0;
        ++w;
    }
    // The negative range is one unit larger, which a typed value never needs.
    if (w > kMaxWhole || (w == kMaxWhole && f > kMaxFraction))
        return false;
    const qint64 units = w * 10000 + f;
    value = Currency::fromUnits(negative ? -units : units);
    return true;
}

CurrencyEdit::CurrencyEdit(CurrencyDisplay display, QWidget *parent)
    : QLineEdit(parent), m_display(display)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // This limits only the characters and their rough order: "1,2" can be typed, and
    // ParseCurrencyText refuses it later.
    setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("\\s*[-(]?[\\d,]*(\\.\\d*)?\\)?\\s*")), this));
    setValue(Currency());
}

void CurrencyEdit::setValue(Currency value)
{
    setText(FormatCurrencyText(value, m_display));
}

void CurrencyEdit::focusOutEvent(QFocusEvent *event)
{
    // Rewritten before the base class emits editingFinished, so its receivers see the display
    // form. An emptied box becomes zero.
    Currency v;
    if (value(v))
        setValue(v);
    QLineEdit::focusOutEvent(event);
}
