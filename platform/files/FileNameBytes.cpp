/*
 * Carries a byte name through QString by mapping each byte outside valid UTF-8 to 0xDC00 plus its
 * value, and back. decode() and encode() convert in one go when nothing needs escaping and
 * otherwise work piece by piece. The helpers that query the file system encode the path first, and
 * entryNames() decodes what it reads. resolve() builds on them to put a real folder entry in place
 * of its readable form.
 */
#include "platform/files/FileNameBytes.h"

#include <QFile>

#include <QByteArrayView>

#include <dirent.h>
#include <sys/stat.h>

namespace FileNameBytes {

namespace {

constexpr char16_t kEscapeBase = 0xDC00;

// A lone U+DC80..U+DCFF: the low half of a surrogate pair is text, whatever its value.
bool isEscapedByte(const QString &s, qsizetype i)
{
    const char16_t c = s.at(i).unicode();
    // U+1F480 is the pair D83D DC80; its second half lies in the escape range, and only the high
    // surrogate before it shows that it is text.
    return c >= 0xDC80 && c <= 0xDCFF && !(i > 0 && s.at(i - 1).isHighSurrogate());
}

// Length of the valid UTF-8 sequence at s[i], or 0 when the byte there does not start one.
// Overlong forms, encoded surrogates and code points above U+10FFFF are not valid.
int validSequence(const unsigned char *s, qsizetype i, qsizetype n)
{
    const unsigned char b = s[i];
    int len = 0;
    // The second byte's range is narrowed for four lead bytes: E0 80 would be overlong, ED A0 a
    // surrogate, F0 80 overlong and F4 90 above U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        if (b == 0xE0)
            lo = 0xA0;
        else if (b == 0xED)
            hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        if (b == 0xF0)
            lo = 0x90;
        else if (b == 0xF4)
            hi = 0x8F;
    } else {
        return 0;
    }
    // The length test comes first, so a sequence cut off by the end of the name is rejected before
    // its missing bytes are read.
    if (i + len > n || s[i + 1] < lo || s[i + 1] > hi)
        return 0;
    for (int k = 2; k < len; ++k)
        if (s[i + k] < 0x80 || s[i + k] > 0xBF)
            return 0;
    return len;
}

} // namespace

QString decode(const QByteArray &bytes)
{
    if (QByteArrayView(bytes).isValidUtf8())
        return QString::fromUtf8(bytes);
    const auto *s = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    QString out;
    out.reserve(n);
    for (qsizetype i = 0; i < n;) {
        if (s[i] < 0x80) {
            out += QChar(s[i++]);
            continue;
        }
        const int len = validSequence(s, i, n);
        if (len == 0) {
            // Only one byte is consumed, so the next is judged afresh: E9 followed by 'a' gives
            // U+DCE9 and then a plain 'a'.
            out += QChar(char16_t(kEscapeBase + s[i++]));
            continue;
        }
        out += QString::fromUtf8(bytes.constData() + i, len);
        i += len;
    }
    return out;
}

bool hasRawBytes(const QString &path)
{
    for (qsizetype i = 0; i < path.size(); ++i)
        if (isEscapedByte(path, i))
            return true;
    return false;
}

QByteArray encode(const QString &path)
{
    if (!hasRawBytes(path))
        return path.toUtf8();
    QByteArray out;
    // One UTF-16 unit needs at most three UTF-8 bytes; a surrogate pair needs four for its two
    // units.
    out.reserve(path.size() * 3);
    qsizetype run = 0;   // start of the text not written yet
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!isEscapedByte(path, i))
            continue;
        // The text before the escape is converted as one run, which keeps surrogate pairs whole.
        out += QStringView(path).mid(run, i - run).toUtf8();
        out += char(path.at(i).unicode() - kEscapeBase);
        run = i + 1;
    }
    out += QStringView(path).mid(run).toUtf8();
    return out;
}

QString readable(const QString &path)
{
    if (!hasRawBytes(path))
        return path;
    QString out = path;
    for (qsizetype i = 0; i < out.size(); ++i)
        if (isEscapedByte(path, i))
            out[i] = QChar::ReplacementCharacter;
    return out;
}

bool exists(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(encode(path).constData(), &st) == 0;
}

bool isDir(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(encode(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool isFile(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(encode(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

QStringList entryNames(const QString &folder)
{
    QStringList names;
    DIR *dir = ::opendir(encode(folder).constData());
    if (!dir)
        return names;
    while (const dirent *entry = ::readdir(dir)) {
        const char *raw = entry->d_name;
        if (raw[0] == '.' && (raw[1] == 0 || (raw[1] == '.' && raw[2] == 0)))
            continue;
        names.append(decode(QByteArray(raw)));
    }
    ::closedir(dir);
    return names;
}

QString resolve(const QString &path)
{
    if (!path.startsWith(QLatin1Char('/')) || !path.contains(QChar::ReplacementCharacter) || exists(path))
        return path;
    const QStringList parts = path.split(QLatin1Char('/'));
    QString done;
    // Splitting an absolute path yields an empty first part, so the walk starts at 1.
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        const QString next = done + QLatin1Char('/') + part;
        if (!part.contains(QChar::ReplacementCharacter) || exists(next)) {
            done = next;
            continue;
        }
        // The one name in the folder that reads as part; none or several: part as it stands.
        QString found;
        int matches = 0;
        for (const QString &name : entryNames(done.isEmpty() ? QStringLiteral("/") : done)) {
            // Either reading counts: one U+FFFD per byte, or what Qt's own decoding makes of the
            // name.
            if (readable(name) == part || QFile::decodeName(encode(name)) == part) {
                found = name;
                ++matches;
            }
        }
        // With both "a" E8 and "a" E9 in the folder, two names match and the part stays unchanged
        // rather than picking a wrong file.
        done += QLatin1Char('/') + (matches == 1 ? found : part);
    }
    return done;
}

} // namespace FileNameBytes
