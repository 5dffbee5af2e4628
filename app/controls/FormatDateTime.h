#pragma once
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

// The names and separators a date pattern is rendered with: one language's set.
struct TFormatSettings
{
    QStringList ShortMonthNames;   // 12 entries, January first
    QStringList LongMonthNames;
    QStringList ShortDayNames;     // 7 entries, Sunday first
    QStringList LongDayNames;
    QChar DateSeparator = QLatin1Char('/');
    QChar TimeSeparator = QLatin1Char(':');
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
};

// The set of one Qt locale: its month and day names, the separators of its short formats and its
// morning and afternoon texts.
TFormatSettings FormatSettingsFor(const QLocale &locale);

// The program's own set: the user's language, with the fixed "/" date separator.
TFormatSettings ProgramFormatSettings();

// Renders value by the date pattern language (d..dddd, m..mmmm, yy, yyyy, h, hh, n, nn, s, ss,
// am/pm, a/p, ampm, "/" and ":"); every other character stands for itself.
QString FormatDateTime(const QString &pattern, const QDateTime &value, const TFormatSettings &fs);

// Display format of every date-and-time editor of the program: fixed, whatever the language,
// so copied texts read back the same everywhere. Editors using it get QLocale::c().
inline constexpr const char *ProgramDateTimeEditFormat = "MM/dd/yyyy hh:mm:ss AP";

// The editors show whole seconds, so a time that comes from the clock or from the user's typing
// holds whole seconds too: what an editor shows is what is stored and billed.
QDateTime WholeSeconds(const QDateTime &value);
