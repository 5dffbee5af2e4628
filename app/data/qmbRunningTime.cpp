/*
 * Writes the text of a running task: its name, the begin time, the current time and the time
 * elapsed. Times of day go through a format object kept per thread, which splits the locale's
 * pattern into fields once and then appends them directly, or hands the time to QLocale when the
 * pattern is not one it can reproduce. Elapsed time is worked out separately from milliseconds and
 * does not depend on the locale.
 */
#include "app/data/qmbRunningTime.h"
#include "platform/sql/DecimalDigits.h"

#include <QList>
#include <QLocale>

#include <memory>

namespace {

// The locale's long time format read once: the running line writes two times of day every second,
// and QLocale would parse the format for each. Only hours, minutes, seconds, the AM/PM marker and
// quoted or plain text are written here; any other format, or one whose result differs from
// QLocale's own for a set of sample times, is left to QLocale.
class LongTimeFormat
{
public:
    explicit LongTimeFormat(const QLocale &locale) : m_locale(locale)
    {
        m_format = locale.timeFormat(QLocale::LongFormat);
        // The locale's long form may end in a zone name, which a time of day does not need.
        m_format.remove(QLatin1Char('t'));
        m_format = m_format.trimmed();
        // The order matters: read() fills the fields that agreesWithLocale() tries out, and both
        // need m_format in its final form.
        m_own = read() && agreesWithLocale();
    }

    const QLocale &locale() const { return m_locale; }

    void append(QString &out, const QTime &time) const
    {
        if (!m_own) {
            out += m_locale.toString(time, m_format);
            return;
        }
        for (const Field &f : m_fields) {
            switch (f.kind) {
            case Text:
                out += f.text;
                break;
            case Hour:
                // With an AM/PM marker the hour runs from 12 through 1 to 11: 0 gives 11 % 12 + 1
                // = 12 and 13 gives 24 % 12 + 1 = 1. The marker may follow the hour in the
                // pattern, so this is decided when writing, not while reading.
                AppendDecimal(out, m_amPm ? (time.hour() + 11) % 12 + 1 : time.hour(), f.width);
                break;
            case Hour24:
                AppendDecimal(out, time.hour(), f.width);
                break;
            case Minute:
                AppendDecimal(out, time.minute(), f.width);
                break;
            case Second:
                AppendDecimal(out, time.second(), f.width);
                break;
            case AmPm:
                out += time.hour() < 12 ? f.text : f.pmText;
                break;
            }
        }
    }

private:
    enum Kind { Text, Hour, Hour24, Minute, Second, AmPm };
    struct Field
    {
        Kind kind;
        // The number of pattern letters, 1 or 2, for the numeric fields; 0 for text and the
        // marker.
        int width = 0;
        QString text;     // Text; AmPm: the AM text
        QString pmText;
    };

    // Splits m_format into m_fields from left to right. False means that the pattern is left to
    // QLocale; fields gathered up to then are not used.
    bool read()
    {
        // Locales with digits other than 0 to 9 are left to QLocale.
        if (m_locale.zeroDigit() != QLatin1String("0"))
            return false;
        const QString &f = m_format;
        qsizetype i = 0;
        while (i < f.size()) {
            const QChar c = f.at(i);
            if (c == QLatin1Char('\'')) {
                QString literal;
                qsizetype j = i + 1;
                // Two quotes in a row outside quoted text stand for one quote character.
                if (j < f.size() && f.at(j) == QLatin1Char('\'')) {
                    literal = QStringLiteral("'");
                    j += 1;
                } else {
                    for (; j < f.size(); ++j) {
                        if (f.at(j) == QLatin1Char('\'')) {
                            // Inside quoted text a doubled quote is a literal quote and a single
                            // one ends the text, so 'o''clock' reads as o'clock.
                            if (j + 1 < f.size() && f.at(j + 1) == QLatin1Char('\'')) {
                                literal += QLatin1Char('\'');
                                ++j;
                                continue;
                            }
                            break;
                        }
                        literal += f.at(j);
                    }
                    if (j >= f.size())
                        return false;   // unclosed quote: QLocale's own reading
                    j += 1;
                }
                addText(literal);
                i = j;
                continue;
            }
            qsizetype run = 1;
            while (i + run < f.size() && f.at(i + run) == c)
                ++run;
            // A character outside Latin-1 becomes 0 here, matches none of the field letters and is
            // sorted by isLetter() below.
            const char l = c.toLatin1();
            if (l == 'h' || l == 'H' || l == 'm' || l == 's') {
                if (run > 2)
                    return false;
                m_fields << Field{l == 'h' ? Hour : l == 'H' ? Hour24 : l == 'm' ? Minute : Second, int(run), {}, {}};
                i += run;
            } else if (l == 'a' || l == 'A') {
                const bool upper = l == 'A';
                // The marker is one letter or a pair such as AP, so n characters are consumed, not
                // the whole run.
                qsizetype n = 1;
                if (i + 1 < f.size() && f.at(i + 1) == (upper ? QLatin1Char('P') : QLatin1Char('p')))
                    n = 2;
                else if (i + 1 < f.size() && (f.at(i + 1) == QLatin1Char('p') || f.at(i + 1) == QLatin1Char('P')))
                    return false;   // mixed case: a rarer reading of Qt's
                const QString am = m_locale.amText(), pm = m_locale.pmText();
                m_fields << Field{AmPm, 0, upper ? am.toUpper() : am.toLower(), upper ? pm.toUpper() : pm.toLower()};
                m_amPm = true;
                i += n;
            } else if (c.isLetter()) {
                return false;   // another field (fractions, zones): QLocale's own
            } else {
                addText(f.mid(i, run));
                i += run;
            }
        }
        return true;
    }

    void addText(const QString &text)
    {
        // Neighbouring pieces of text are joined, so a quoted word and the space after it become
        // one field.
        if (!m_fields.isEmpty() && m_fields.last().kind == Text)
            m_fields.last().text += text;
        else
            m_fields << Field{Text, 0, text, {}};
    }

    bool agreesWithLocale() const
    {
        // The copy is needed because m_own is still false while the constructor runs: append() on
        // this object would go to QLocale, and the comparison would match without testing the
        // fields.
        LongTimeFormat own(*this);
        own.m_own = true;
        // The samples cover midnight, noon, both halves of the day, and values of one and two
        // digits.
        for (const QTime &t : {QTime(0, 0, 0), QTime(1, 2, 3), QTime(9, 59, 58), QTime(11, 7, 9), QTime(12, 0, 0),
                               QTime(12, 34, 56), QTime(13, 5, 7), QTime(23, 59, 59)}) {
            QString text;
            own.append(text, t);
            if (text != m_locale.toString(t, m_format))
                return false;
        }
        return true;
    }

    QLocale m_locale;
    QString m_format;
    QList<Field> m_fields;
    bool m_amPm = false;
    bool m_own = false;
};

// The format of the locale in use, read again when the default locale changes.
const LongTimeFormat &longTimeFormat()
{
    // One object per thread needs no lock. The returned reference holds until a later call on the
    // same thread finds another default locale and replaces the object.
    thread_local std::unique_ptr<LongTimeFormat> format;
    const QLocale locale;
    if (!format || format->locale() != locale)
        format = std::make_unique<LongTimeFormat>(locale);
    return *format;
}

void appendElapsed(QString &out, qint64 msecs)
{
    // A begin that lies after now shows as zero. Part seconds are dropped and hours do not wrap at
    // a day: 90672999 ms is 90672 s, written as 25, 11 and 12.
    const qint64 secs = msecs > 0 ? msecs / 1000 : 0;
    AppendDecimal(out, secs / 3600, 2);
    out += QLatin1Char(':');
    AppendDecimal(out, (secs / 60) % 60, 2);
    out += QLatin1Char(':');
    AppendDecimal(out, secs % 60, 2);
}

} // namespace

QString ElapsedText(qint64 msecs)
{
    QString out;
    appendElapsed(out, msecs);
    return out;
}

QString LongTimeText(const QTime &time)
{
    QString out;
    longTimeFormat().append(out, time);
    return out;
}

QString RunningTimeText(const QString &task, const QDateTime &begin, const QDateTime &now)
{
    const LongTimeFormat &format = longTimeFormat();
    QString out;
    out.reserve(task.size() + 64);
    out += QLatin1String("Task: ");
    out += task;
    out += QLatin1String(" - Begin: ");
    format.append(out, begin.time());
    out += QLatin1String(" - ");
    format.append(out, now.time());
    out += QLatin1String(" - ");
    // The difference is taken between full date-times, not the two times of day shown, so a task
    // begun at 23:50 and seen at 00:10 the next day counts 20 minutes.
    appendElapsed(out, begin.msecsTo(now));
    out += QLatin1Char(' ');
    return out;
}
