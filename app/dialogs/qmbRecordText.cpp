/*
 * Turns the text fields of a company or customer record into a text with one line per field and
 * back, and moves that text to and from files. Saving runs from RecordText() through
 * EncodeRecordText() to a whole-file write; loading runs from ReadRecordTextFile() through
 * DecodeRecordText(), after which FieldsFromLines() assigns lines to fields. Fields are matched by
 * line number alone, so both directions must use the same field list. Failures come back as an
 * error text, and nothing here shows a message. CheckTextFileLocation() separately judges whether
 * a folder may be saved to.
 */
#include "app/dialogs/qmbRecordText.h"
#include "platform/files/RegularFile.h"
#include "platform/ini/WholeWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

const QStringList &CompanyTextFields()
{
    static const QStringList fields = {
        QStringLiteral("sCompanyName"), QStringLiteral("sTradeName"), QStringLiteral("sAddress1"),
        QStringLiteral("sAddress2"),    QStringLiteral("sState"),     QStringLiteral("sCity"),
        QStringLiteral("sZIP"),         QStringLiteral("sTel1"),      QStringLiteral("sTel2"),
        QStringLiteral("sFax1"),        QStringLiteral("sFax2"),      QStringLiteral("sWebsite"),
        QStringLiteral("sEmail"),       QStringLiteral("sFederalTax"), QStringLiteral("sStateTax"),
        QStringLiteral("sLocalTax")};
    return fields;
}

const QStringList &CustomerTextFields()
{
    static const QStringList fields = {
        QStringLiteral("sCustomerName"), QStringLiteral("sTradeName"), QStringLiteral("sAddress1"),
        QStringLiteral("sAddress2"),     QStringLiteral("sState"),     QStringLiteral("sCity"),
        QStringLiteral("sZIP"),          QStringLiteral("sTel2"),      QStringLiteral("sTel1"),
        QStringLiteral("sFax2"),         QStringLiteral("sFax1"),      QStringLiteral("sWebsite"),
        QStringLiteral("sEmail")};
    return fields;
}

QString RecordText(const QStringList &fields, const QHash<QString, QString> &values)
{
    QString text;
    for (const QString &field : fields) {
        QString line = values.value(field);
        // The pair goes first, so one CR LF becomes one blank; the next line would make two of it.
        line.replace(QLatin1String("\r\n"), QLatin1String(" "));
        line.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
        text += line + QLatin1String("\r\n");
    }
    return text;
}

QHash<QString, QString> FieldsFromLines(const QStringList &fields, const QStringList &lines,
                                        int maxLength, bool *cut)
{
    QHash<QString, QString> values;
    bool anyCut = false;
    // With fewer lines than fields the rest get no entry at all, so a caller can leave them
    // unchanged; an empty line does get an entry, an empty text.
    for (int i = 0; i < fields.size() && i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.size() > maxLength) {
            line.truncate(maxLength);
            anyCut = true;
        }
        values.insert(fields.at(i), line);
    }
    if (cut)
        *cut = anyCut;
    return values;
}

bool IsPlainText(const QString &text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\r' && u != u'\n') || u == 0x7f)
            return false;
    }
    return true;
}

QByteArray EncodeRecordText(const QString &text)
{
    bool ascii = true;
    for (const QChar c : text)
        if (c.unicode() > 0x7f) {
            ascii = false;
            break;
        }
    if (ascii)
        return text.toLatin1();
    // The mark tells DecodeRecordText() the encoding: U+00E9 is saved as EF BB BF C3 A9.
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; its five unused codes map to themselves,
// as Windows maps them.
QString fromWindows1252(const QByteArray &bytes)
{
    static const char16_t high[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString text(bytes.size(), Qt::Uninitialized);
    for (int i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes.at(i));
        text[i] = QChar(b >= 0x80 && b < 0xA0 ? high[b - 0x80] : char16_t(b));
    }
    return text;
}

// A surrogate without its partner is no character: the text would change when it is shown or saved.
bool hasUnpairedSurrogate(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return true;
    }
    return false;
}

// Decodes the bytes after the byte-order mark: a second mark there is a character of the text.
bool decodeStrict(QStringConverter::Encoding encoding, const QByteArray &bytes, QString &text)
{
    // Stateless makes a sequence cut off at the end of the bytes an error instead of something
    // kept for a next call.
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    // The conversion runs in this assignment, so hasError() means something only after it.
    text = decoder.decode(bytes);
    return !decoder.hasError() && !hasUnpairedSurrogate(text);
}

TDecodedText refused(const QString &why)
{
    TDecodedText result;
    result.error = why;
    return result;
}

const QString kNotText = QStringLiteral("The file does not hold text.");

} // namespace

TDecodedText DecodeRecordText(const QByteArray &bytes)
{
    TDecodedText result;
    QString text;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        if (!decodeStrict(QStringConverter::Utf8, bytes.mid(3), text))
            return refused(QStringLiteral("The file is marked as UTF-8 but is not valid UTF-8."));
    } else if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        const bool little = bytes.at(0) == '\xFF';
        // UTF-16 takes two bytes a unit: a file of 7 bytes leaves 5 after the mark and is refused.
        if ((bytes.size() - 2) % 2 != 0
            || !decodeStrict(little ? QStringConverter::Utf16LE : QStringConverter::Utf16BE, bytes.mid(2), text))
            return refused(QStringLiteral("The file is marked as UTF-16 but is not valid UTF-16."));
    } else {
        // Tested only without a mark, as UTF-16 text is commonly full of zero bytes; with a mark,
        // IsPlainText() below refuses the character U+0000.
        if (bytes.contains('\0'))
            return refused(kNotText);
        // The Windows-1252 conversion gives every byte a character and cannot fail, so it must
        // come after the strict UTF-8 try.
        if (!decodeStrict(QStringConverter::Utf8, bytes, text))
            text = fromWindows1252(bytes);
    }
    if (!IsPlainText(text))
        return refused(kNotText);
    result.ok = true;
    result.text = text;
    return result;
}

TDecodedText ReadRecordTextFile(const QString &fileName)
{
    QFile file;
    QString why;
    if (!RegularFile::openForReading(file, fileName, &why))
        return refused(QStringLiteral("The file could not be opened: %1").arg(why));
    if (file.size() > kMaxRecordTextBytes)
        return refused(QStringLiteral("The file is too large to be a text file of this kind."));
    // One byte over the limit is asked for, in case the file grew after size() was read: 65536
    // bytes pass, 65537 are refused.
    const QByteArray bytes = file.read(kMaxRecordTextBytes + 1);
    if (file.error() != QFile::NoError)
        return refused(QStringLiteral("The file could not be read: %1").arg(file.errorString()));
    if (bytes.size() > kMaxRecordTextBytes)
        return refused(QStringLiteral("The file is too large to be a text file of this kind."));
    return DecodeRecordText(bytes);
}

bool WriteRecordTextFile(const QString &fileName, const QString &text, QString *error)
{
    return SaveWhole(fileName, EncodeRecordText(text), error);
}

TTextFileLocation CheckTextFileLocation(const QString &fileName, const QString &programFiles,
                                        const std::function<bool(const QString &)> &isWritable)
{
    // Cleaning resolves ".." steps, and the slash at the end makes the comparison stop at whole
    // folder names: "c:/program files extra/" does not start with "c:/program files/".
    QString folder = QDir::cleanPath(QFileInfo(fileName).absolutePath());
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    QString programs = programFiles.toLower();
    // An empty path stays empty and switches the check off; with a slash added it would match any
    // folder whose path starts at the root.
    if (!programs.isEmpty() && !programs.endsWith(QLatin1Char('/')))
        programs += QLatin1Char('/');
    // The installed programs' folder is a prefix here: the same name further down a path (a
    // "usr" folder in the user's home) is the user's own.
    if (!programs.isEmpty() && folder.toLower().startsWith(programs))
        return TTextFileLocation::ProgramFiles;
    if (QDir(folder).exists() && !isWritable(folder))
        return TTextFileLocation::ReadOnly;
    return TTextFileLocation::Accepted;
}
