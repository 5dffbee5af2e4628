#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>

// The company and customer text formats: one field per line, CR LF after every line, read from a
// file or the clipboard and written back.

// Field names of the formats, line 1 first.
const QStringList &CompanyTextFields();    // 16 lines
const QStringList &CustomerTextFields();   // 13 lines

// The longest text a field of these tables takes.
constexpr int kRecordFieldLength = 50;
// Files larger than this are not text files of ours.
constexpr qint64 kMaxRecordTextBytes = 64 * 1024;

// The lines of `values` in the order of `fields`, each followed by CR LF. A line break inside a
// value becomes a blank, so every field stays on its own line.
QString RecordText(const QStringList &fields, const QHash<QString, QString> &values);

// What lines fill: line n goes to field n for as many lines as there are (at most one per field);
// further lines are ignored. Texts longer than maxLength are cut, and `cut` is set.
QHash<QString, QString> FieldsFromLines(const QStringList &fields, const QStringList &lines,
                                        int maxLength, bool *cut = nullptr);

// A text that holds control characters other than tab and line ends is no text of ours.
bool IsPlainText(const QString &text);

// Bytes of a text file: plain ASCII as it is, anything else as UTF-8 with a byte-order mark.
QByteArray EncodeRecordText(const QString &text);

struct TDecodedText
{
    bool ok = false;
    QString text;
    QString error;   // why the bytes are refused
};
// Reads the bytes of a text file: UTF-8 or UTF-16 (either byte order) by their byte-order mark;
// without one, UTF-8 when the bytes are valid UTF-8, Windows-1252 otherwise. Binary data is refused.
TDecodedText DecodeRecordText(const QByteArray &bytes);

// Reads a text file through DecodeRecordText, refusing files larger than kMaxRecordTextBytes.
TDecodedText ReadRecordTextFile(const QString &fileName);
// Writes the text in full or not at all; false with `error` set on failure.
bool WriteRecordTextFile(const QString &fileName, const QString &text, QString *error);

// Where a text file may be saved: never in the installed programs' folder or under it, nor in an
// existing folder that cannot be written. A folder that does not exist yet is accepted.
enum class TTextFileLocation { Accepted, ProgramFiles, ReadOnly };
TTextFileLocation CheckTextFileLocation(const QString &fileName, const QString &programFiles,
                                        const std::function<bool(const QString &folder)> &isWritable);
