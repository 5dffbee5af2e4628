/*
 * Splits CSV text into records in one pass, with a flag for being inside quotes, where separators
 * and line ends are plain text.
 */
#pragma once
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// CSV (RFC 4180 with the given separator): records of fields; a quoted field may hold the
// separator, doubled quotes and line ends.
inline QList<QStringList> ReadCsv(const QString &csv, QChar separator)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const QChar c = csv[i];
        if (quoted) {
            // Must be tested before the closing quote: a doubled quote inside quotes yields one,
            // and the second is skipped.
            if (c == QLatin1Char('"') && i + 1 < csv.size() && csv[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == separator) {
            record << field;
            field.clear();
        } else if (c == QLatin1Char('\r') && i + 1 < csv.size() && csv[i + 1] == QLatin1Char('\n')) {
            record << field;
            records << record;
            record.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // Text ending in CR LF leaves both empty, so no extra record follows; a last line without it
    // is still kept.
    if (!field.isEmpty() || !record.isEmpty())
        records << (record << field);
    return records;
}

