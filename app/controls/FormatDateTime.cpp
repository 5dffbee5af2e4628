/*
 * Turns a date and time into text by walking once through a pattern of field letters, and builds
 * the sets of names and separators used for it. FormatSettingsFor takes such a set from a Qt
 * locale, and ProgramFormatSettings changes its date separator. FormatDateTime reads runs of the
 * same letter as one field, whose length selects the form, and remembers whether an hour came
 * before, since "m" can mean month or minute.
 */
#include "app/controls/FormatDateTime.h"

namespace {

QChar separatorOf(const QString &format, QChar fallback)
{
    // The first character of a short format that is neither a field letter nor a blank.
    bool quoted = false;
    for (QChar c : format) {
        // Quoted text is literal and cannot supply the separator. "dd.MM.yyyy" gives a dot, while
        // "HH 'h' mm" has no such character and gives the fallback.
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (!quoted && !c.isLetter() && !c.isSpace())
            return c;
    }
    return fallback;
}

// Ignores case, so "Mm" is one run of 2. The position must lie inside the string.
int runLength(const QString &s, int at)
{
    const QChar c = s.at(at).toLower();
    int n = 1;
    while (at + n < s.size() && s.at(at + n).toLower() == c)
        ++n;
    return n;
}

bool startsWithNoCase(const QString &s, int at, QLatin1StringView what)
{
    return QStringView(s).mid(at).startsWith(what, Qt::CaseInsensitive);
}

// Pads with zeros but never cuts: 5 with two digits gives "05", and 12 with one digit stays "12".
QString number(int value, int digits)
{
    return QString::number(value).rightJustified(digits, QLatin1Char('0'));
}

} // namespace

TFormatSettings FormatSettingsFor(const QLocale &locale)
{
    TFormatSettings fs;
    for (int m = 1; m <= 12; ++m) {
        fs.ShortMonthNames << locale.monthName(m, QLocale::ShortFormat);
        fs.LongMonthNames << locale.monthName(m, QLocale::LongFormat);
    }
    for (int d = 0; d < 7; ++d) {
        const int qtDay = d == 0 ? 7 : d;   // Qt counts Monday as 1 and Sunday as 7
        fs.ShortDayNames << locale.dayName(qtDay, QLocale::ShortFormat);
        fs.LongDayNames << locale.dayName(qtDay, QLocale::LongFormat);
    }
    fs.DateSeparator = separatorOf(locale.dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
    fs.TimeSeparator = separatorOf(locale.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
    fs.TimeAMString = locale.amText();
    fs.TimePMString = locale.pmText();
    return fs;
}

TFormatSettings ProgramFormatSettings()
{
    TFormatSettings fs = FormatSettingsFor(QLocale());
    fs.DateSeparator = QLatin1Char('/');
    return fs;
}

QString FormatDateTime(const QString &pattern, const QDateTime &value, const TFormatSettings &fs)
{
    const QDate date = value.date();
    const QTime time = value.time();
    // Qt's Sunday, 7, becomes 0 and Monday stays 1, which matches the order of the day name lists.
    const int dayIndex = date.dayOfWeek() % 7;   // Sunday first

    // Any of the three morning/afternoon specifiers puts every hour on the 12-hour clock.
    const bool twelveHour = pattern.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
                            || pattern.contains(QLatin1String("a/p"), Qt::CaseInsensitive)
                            || pattern.contains(QLatin1String("ampm"), Qt::CaseInsensitive);
    const bool afternoon = time.hour() >= 12;

    QString out;
    bool afterHour = false;   // the previous letter specifier was an hour: m then means minutes
    int i = 0;
    while (i < pattern.size()) {
        const QChar c = pattern.at(i);
        const char16_t lc = c.toLower().unicode();
        if (lc == u'a') {
            if (startsWithNoCase(pattern, i, QLatin1StringView("am/pm"))) {
                // The text is copied from the pattern itself, so its case is kept: at 15:00
                // "AM/PM" gives "PM" and "am/pm" gives "pm". "ampm" uses the language's own texts
                // instead.
                out += afternoon ? pattern.mid(i + 3, 2) : pattern.mid(i, 2);
                i += 5;
            } else if (startsWithNoCase(pattern, i, QLatin1StringView("a/p"))) {
                out += afternoon ? pattern.at(i + 2) : pattern.at(i);
                i += 3;
            } else if (startsWithNoCase(pattern, i, QLatin1StringView("ampm"))) {
                out += afternoon ? fs.TimePMString : fs.TimeAMString;
                i += 4;
            } else {
                out += c;
                ++i;
                continue;
            }
            afterHour = false;
            continue;
        }
        const int n = (lc == u'd' || lc == u'm' || lc == u'y' || lc == u'h' || lc == u'n'
                       || lc == u's') ? runLength(pattern, i) : 1;
        switch (lc) {
        case u'd':
            if (n <= 2)
                out += number(date.day(), n);
            else if (n == 3)
                out += fs.ShortDayNames.value(dayIndex);
            else
                out += fs.LongDayNames.value(dayIndex);
            afterHour = false;
            break;
        // One or two letters mean minutes right after an hour and the month otherwise: "hh:mm"
        // ends in minutes, "mm/dd" starts with the month. Separators and blanks do not clear
        // afterHour, so the colon between the two does no harm. Three or more letters give a month
        // name; for an invalid date the index is -1 and value() returns an empty text.
        case u'm':
            if (n <= 2 && afterHour)
                out += number(time.minute(), n);
            else if (n <= 2)
                out += number(date.month(), n);
            else if (n == 3)
                out += fs.ShortMonthNames.value(date.month() - 1);
            else
                out += fs.LongMonthNames.value(date.month() - 1);
            afterHour = false;
            break;
        case u'y':
            // One or two letters give two digits, so 2005 becomes "05"; longer runs give at least
            // four.
            out += n <= 2 ? number(date.year() % 100, 2) : number(date.year(), 4);
            afterHour = false;
            break;
        case u'h': {
            int h = time.hour();
            // Midnight (0) becomes 12, noon stays 12 and 13 becomes 1.
            if (twelveHour)
                h = h == 0 ? 12 : (h > 12 ? h - 12 : h);
            out += number(h, qMin(n, 2));
            afterHour = true;
            break;
        }
        case u'n':
            out += number(time.minute(), qMin(n, 2));
            afterHour = false;
            break;
        case u's':
            out += number(time.second(), qMin(n, 2));
            afterHour = false;
            break;
        case u'/':
            out += fs.DateSeparator;
            break;
        case u':':
            out += fs.TimeSeparator;
            break;
        default:
            out += c;
            // A literal letter ends the link between hour and minute; blanks and punctuation keep
            // it.
            if (c.isLetter())
                afterHour = false;
            break;
        }
        // Skips the whole run; for characters that are not field letters n is 1.
        i += n;
    }
    return out;
}

QDateTime WholeSeconds(const QDateTime &value)
{
    // Cuts the milliseconds off and does not round: 10:15:30.900 becomes 10:15:30. An invalid
    // value comes back unchanged.
    return value.isValid() ? value.addMSecs(-value.time().msec()) : value;
}
