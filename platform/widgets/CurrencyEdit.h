#pragma once
#include "platform/sql/Currency.h"

#include <QLineEdit>

// How a money box shows its value when it does not have the focus.
enum class CurrencyDisplay {
    Plain,                // "-1234.50"
    GroupedParentheses    // ",0.00;(,0.00)": "1,234.50", negatives as "(1,234.50)"
};
// Both show two decimals at least and the third and fourth while they are not 0.

QString FormatCurrencyText(Currency value, CurrencyDisplay display);
// Reads what a user types or a box shows: blanks around, a leading '-' or enclosing parentheses,
// ',' between groups of digits, '.' and decimals; more than four decimals round to four, halves
// away from zero ("12.3456789" reads 12.3457). An empty text is 0. False when the text is no such
// number or lies beyond what Currency holds.
bool ParseCurrencyText(const QString &text, Currency &value);

// A number box holding a Currency value: typing is limited to the characters of a number, and
// the text is shown in its display form again when the box loses the focus.
class CurrencyEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit CurrencyEdit(CurrencyDisplay display = CurrencyDisplay::Plain, QWidget *parent = nullptr);

    // False (value untouched) while the text is not a number Currency holds.
    bool value(Currency &value) const { return ParseCurrencyText(text(), value); }
    void setValue(Currency value);

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    CurrencyDisplay m_display;
};
