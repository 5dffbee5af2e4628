/*
 * Decides whether a file found on disk belongs in the result list and how the list is ordered.
 * Names are tested against wildcard masks, then times, sizes and the directory flag against the
 * criteria, and contents against a text in one or more encodings. TextSearcher encodes the text
 * once in its constructor and then reads each file in blocks, carrying a tail from one block to
 * the next. The choice lists return texts whose positions are the numbers that the criteria code
 * switches on, so both must change together.
 */
#include "app/files/dqFileFindRules.h"

#include "platform/files/FileNameBytes.h"
#include "platform/files/RegularFile.h"

#include <QByteArrayMatcher>
#include <QCollator>
#include <QStringEncoder>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

// ---------------------------------------------------------------------------------------------
// Masks

QStringList SplitSearchMasks(const QString &maskText)
{
    // The stars go round the whole text before it is split: "ab" gives "*ab*", while "*.db;*.bak"
    // gives "**.db" and "*.bak*". An empty text gives "**", which matches every name.
    return (QLatin1Char('*') + maskText + QLatin1Char('*')).split(QLatin1Char(';'));
}

namespace {

QChar fold(QChar c)
{
    return c.toCaseFolded();
}

// The set starting at mask[i] == '['. Returns the index after its ']' and whether c is in it,
// or -1 when the set is not closed.
qsizetype matchSet(QStringView mask, qsizetype i, QChar c, bool &matched)
{
    // A "]" directly after the opening closes the set, so "[]" matches no character and "[!]"
    // matches any one.
    qsizetype j = i + 1;
    bool negate = false;
    if (j < mask.size() && mask[j] == QLatin1Char('!')) {
        negate = true;
        ++j;
    }
    const QChar fc = fold(c);
    bool in = false;
    while (j < mask.size() && mask[j] != QLatin1Char(']')) {
        QChar lo = mask[j];
        QChar hi = lo;
        // A dash forms a range only with a character after it that is not the closing bracket; in
        // "[a-]" the dash stands for itself.
        if (j + 2 < mask.size() && mask[j + 1] == QLatin1Char('-') && mask[j + 2] != QLatin1Char(']')) {
            hi = mask[j + 2];
            j += 3;
        } else {
            ++j;
        }
        // Both bounds and the character are folded, so "[A-C]" accepts "b".
        if (fold(lo) <= fc && fc <= fold(hi))
            in = true;
    }
    // An unclosed set leaves matched untouched, and the caller then compares "[" as an ordinary
    // character.
    if (j >= mask.size())
        return -1;
    matched = in != negate;
    return j + 1;
}

} // namespace

// Walks both strings once and, on a mismatch, goes back only to the latest star. Mask "*ab*" on
// "aab": the star first takes nothing, "a" fits but "b" meets "a", so the star takes one character
// and "ab" then fits. The whole name must be used up, and "?" takes exactly one UTF-16 unit.
bool MaskMatches(const QString &maskText, const QString &nameText)
{
    const QStringView mask(maskText);
    const QStringView name(nameText);
    qsizetype m = 0, n = 0;
    qsizetype starM = -1, starN = 0;
    while (n < name.size()) {
        if (m < mask.size()) {
            const QChar mc = mask[m];
            if (mc == QLatin1Char('*')) {
                // Remember the mask position after the star and where its text begins; the star
                // takes nothing at first.
                starM = ++m;
                starN = n;
                continue;
            }
            if (mc == QLatin1Char('?')) {
                ++m;
                ++n;
                continue;
            }
            bool setMatched = false;
            const qsizetype next = mc == QLatin1Char('[') ? matchSet(mask, m, name[n], setMatched) : -1;
            // A closed set that refuses the character must not fall through to the literal
            // comparison, so it goes on to the backtracking below.
            if (next >= 0) {
                if (setMatched) {
                    m = next;
                    ++n;
                    continue;
                }
            } else if (fold(mc) == fold(name[n])) {
                ++m;
                ++n;
                continue;
            }
        }
        if (starM < 0)
            return false;
        // Let the latest star take one more character and retry the rest of the mask from there.
        m = starM;
        n = ++starN;
    }
    // The name is used up, and only stars can still match nothing.
    while (m < mask.size() && mask[m] == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}

// ---------------------------------------------------------------------------------------------
// Texts and order of the list

QString FormatFileSize(qint64 size)
{
    QString digits = QString::number(size);
    // Works from the right so that an insertion does not shift the positions still to come:
    // 1234567 becomes "1234 567", then "1 234 567". Stopping at 0 avoids a leading space for
    // 123456.
    for (qsizetype i = digits.size() - 3; i > 0; i -= 3)
        digits.insert(i, QLatin1Char(' '));
    return digits;
}

namespace {

int compareNames(const QString &a, const QString &b)
{
    // One collator per thread is built on first use and kept, because a sort calls this for many
    // pairs.
    thread_local QCollator collator = [] {
        QCollator c;
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator.compare(a, b);
}

template <class T>
int compareValues(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

// A strict order for sorting: equal entries give false in both directions, as sort algorithms
// require.
bool FoundEntryLess(const FoundEntry &a, const FoundEntry &b, int column, bool ascending)
{
    // The read-only column mixes directories with files and has no tie-break by name.
    if (column == 4) {
        const int c = compareValues(a.readOnly, b.readOnly);
        return ascending ? c < 0 : c > 0;
    }
    // Directories stay ahead of files in either direction, so ascending is deliberately not
    // consulted.
    if (a.isDirectory != b.isDirectory)
        return a.isDirectory;
    // Sorted by name or size, directories keep ascending name order even when the files run
    // descending.
    if (a.isDirectory && (column == 0 || column == 3))
        return compareNames(a.name, b.name) < 0;
    int c = 0;
    switch (column) {
    case 1:
        c = compareNames(a.path, b.path);
        break;
    case 2:
        c = compareValues(a.time, b.time);
        break;
    case 3:
        c = compareValues(a.size, b.size);
        break;
    default:
        break;
    }
    // Column 0 arrives here with c still 0, so this is its main comparison as well as the
    // tie-break for the others.
    if (c == 0)
        c = compareNames(a.name, b.name);
    return ascending ? c < 0 : c > 0;
}

// ---------------------------------------------------------------------------------------------
// Criteria

QStringList FileSizeSigns()
{
    // The index is SearchCriteria::sizeSign as PassesDateAndSize tests it: 0, 1 and 2 in this
    // order.
    return {QStringLiteral("equals"), QStringLiteral("greater than"), QStringLiteral("less than")};
}

QStringList FileSizeUnits()
{
    return {QStringLiteral("bytes"), QStringLiteral("KB"), QStringLiteral("MB")};
}

qint64 FileSizeFactor(int unit)
{
    switch (unit) {
    case 0:
        return 1;
    case 1:
        return 1024;
    case 2:
        return 1024 * 1024;
    default:
        return 0;
    }
}

QStringList DateOlderPeriods()
{
    return {QStringLiteral("1 minute"), QStringLiteral("1 hour"), QStringLiteral("1 day"),
            QStringLiteral("1 week"), QStringLiteral("1 month"), QStringLiteral("1 year")};
}

namespace {

// Local wall-clock time with no zone step, so day arithmetic is calendar arithmetic across a
// daylight-saving change.
QDateTime wallClock(const QDateTime &t)
{
    return QDateTime(t.date(), t.time(), Qt::UTC);
}

} // namespace

// The result carries local clock values labelled as UTC, so compare it only with values that went
// through wallClock().
QDateTime DateOlderThreshold(const QDateTime &now, int count, int period)
{
    const QDateTime w = wallClock(now);
    switch (period) {
    case 0:
        // The count is widened before multiplying so that a large one does not overflow int.
        return w.addSecs(-qint64(count) * 60);
    case 1:
        return w.addSecs(-qint64(count) * 3600);
    case 2:
        return w.addDays(-qint64(count));
    case 3:
        return w.addDays(-qint64(count) * 7);
    case 4:
        // A month is a flat 30 days, so one month before 31 March is 1 March, whereas a year
        // follows the calendar.
        return w.addDays(-qint64(count) * 30);
    case 5:
        return w.addMonths(-count * 12);
    default:
        return w;
    }
}

// Every enabled criterion must pass, and disabled ones are ignored. File contents are not read
// here; findText only rules out directories.
bool PassesDateAndSize(const SearchCriteria &c, const QDateTime &time, qint64 size, bool isDirectory,
                       const QDateTime &now)
{
    // Local time conversions are not cheap: only the date criteria need them.
    const QDateTime t = c.dateBetween || c.dateOlder ? wallClock(time) : QDateTime();
    if (c.dateBetween) {
        const QDateTime start(c.dateStart, QTime(0, 0), Qt::UTC);
        const QDateTime end(c.dateEnd, QTime(0, 0), Qt::UTC);
        if (t < start || t > end)
            return false;
    }
    if (c.dateOlder) {
        // Keeps times from the threshold up to now, both included. With a count of 2 and days as
        // the period, noon on 10 March accepts noon on 8 March onwards and refuses anything later
        // than now.
        if (t < DateOlderThreshold(now, c.olderCount, c.olderPeriod) || t > wallClock(now))
            return false;
    }
    if (c.fileSize) {
        if (isDirectory)
            return false;
        // The bound is exact in bytes: 2 KB is 2048, so "greater than" starts at 2049 and "equals"
        // accepts 2048 alone.
        const qint64 bound = c.sizeValue * FileSizeFactor(c.sizeUnit);
        if ((c.sizeSign == 0 && size != bound) || (c.sizeSign == 1 && size <= bound)
            || (c.sizeSign == 2 && size >= bound))
            return false;
    }
    if (c.findText && isDirectory)
        return false;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Text search

struct TextSearcher::Form
{
    // The text in this form's encoding; never empty once the form is in m_forms.
    QByteArray needle;
    QByteArrayMatcher matcher;
    // Used only while codecName is empty; otherwise the name selects the codec.
    QStringConverter::Encoding encoding = QStringConverter::Utf8;
    QByteArray codecName;   // for the code pages that come from the system's tables
    int unit = 1;           // bytes per character for the decoding's alignment
};

namespace {

// An empty result tells the caller to leave this encoding out, also when the codec is not
// available.
QByteArray encodeWith(const QString &text, QStringConverter::Encoding encoding, const QByteArray &name)
{
    QStringEncoder encoder = name.isEmpty() ? QStringEncoder(encoding) : QStringEncoder(name.constData());
    if (!encoder.isValid())
        return {};
    QByteArray bytes = encoder.encode(text);
    QStringDecoder decoder = name.isEmpty() ? QStringDecoder(encoding) : QStringDecoder(name.constData());
    // A text the code page cannot hold is not looked for in it.
    if (encoder.hasError() || QString(decoder.decode(bytes)) != text)
        return {};
    return bytes;
}

bool isWordChar(QChar c)
{
    // The underscore joins words, so "file" is not a whole word in "my_file".
    return c.isLetterOrNumber() || c == QLatin1Char('_');
}

bool isAscii(const QString &s)
{
    for (QChar c : s)
        if (c.unicode() > 0x7f)
            return false;
    return true;
}

} // namespace

// Builds one form per encoding to try; unicode wins over oem when both are set. An empty text
// leaves no forms, and fileContains() then answers false for every file.
TextSearcher::TextSearcher(const QString &text, bool caseSensitive, bool wholeWords, bool unicode, bool oem)
    : m_text(text), m_cs(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive), m_wholeWords(wholeWords)
{
    auto add = [this](QStringConverter::Encoding encoding, const QByteArray &name, int unit) {
        auto form = std::make_shared<Form>();
        form->needle = encodeWith(m_text, encoding, name);
        if (form->needle.isEmpty())
            return;
        form->matcher.setPattern(form->needle);
        form->encoding = encoding;
        form->codecName = name;
        form->unit = unit;
        // The overlap follows the longest needle: "abc" in UTF-16 is 6 bytes and asks for 28. It
        // must exceed the needle, or a hit split by a block border would be lost.
        m_overlap = std::max(m_overlap, form->needle.size() * 2 + 16);
        m_forms.append(form);
    };
    if (m_text.isEmpty())
        return;
    if (unicode) {
        add(QStringConverter::Utf16LE, {}, 2);
        add(QStringConverter::Utf16BE, {}, 2);
    } else if (oem) {
        add(QStringConverter::System, QByteArrayLiteral("IBM437"), 1);
    } else {
        add(QStringConverter::Utf8, {}, 1);
        // For a plain ASCII text both forms are the same bytes.
        if (!isAscii(m_text) || wholeWords)
            add(QStringConverter::System, QByteArrayLiteral("windows-1252"), 1);
    }
    m_overlap += m_overlap % 2;
}

TextSearcher::~TextSearcher() = default;

bool TextSearcher::searchBlock(const char *data, qsizetype size)
{
    // Case and word boundaries need decoded characters; without them a raw byte search is enough
    // and skips the decoding.
    const bool bytesOnly = m_cs == Qt::CaseSensitive && !m_wholeWords;
    for (const auto &form : m_forms) {
        if (bytesOnly) {
            if (form->matcher.indexIn(data, size) >= 0)
                return true;
            continue;
        }
        QStringDecoder decoder = form->codecName.isEmpty() ? QStringDecoder(form->encoding)
                                                           : QStringDecoder(form->codecName.constData());
        // Cuts an incomplete last character, so UTF-16 drops an odd final byte; that byte is still
        // in the tail for the next block.
        const QString text = decoder.decode(QByteArrayView(data, size - size % form->unit));
        // Goes on by one character after a refused hit: for the whole word "cat" in "concat cat",
        // the hit at 3 follows a letter and the one at 7 is accepted.
        for (qsizetype at = text.indexOf(m_text, 0, m_cs); at >= 0; at = text.indexOf(m_text, at + 1, m_cs)) {
            if (!m_wholeWords)
                return true;
            const qsizetype end = at + m_text.size();
            if ((at == 0 || !isWordChar(text.at(at - 1))) && (end >= text.size() || !isWordChar(text.at(end))))
                return true;
        }
    }
    return false;
}

// Uses the shared m_buffer, so one searcher must not serve two threads at once. A file that cannot
// be opened counts as not containing the text.
bool TextSearcher::fileContains(const QString &path)
{
    if (m_forms.isEmpty())
        return false;
    const int fd = RegularFile::open(FileNameBytes::encode(path), O_RDONLY);
    if (fd < 0)
        return false;
    constexpr qsizetype block = 4 << 20;
    // One buffer for all files of a search: a fresh 4 MB per file would cost more than the reading.
    if (qsizetype(m_buffer.size()) < block + m_overlap + 1)
        m_buffer.resize(size_t(block + m_overlap + 1));
    qsizetype kept = 0;
    qint64 bufferStart = 0;   // file offset of the buffer's first byte
    bool found = false;
    for (;;) {
        // New bytes go behind the kept tail, and a read interrupted by a signal is simply
        // repeated.
        const ssize_t n = ::read(fd, m_buffer.data() + kept, size_t(block));
        if (n < 0 && errno == EINTR)
            continue;
        // End of file and a read error both end the loop with found still false.
        if (n <= 0)
            break;
        const qsizetype size = kept + n;
        if (searchBlock(m_buffer.data(), size)) {
            found = true;
            break;
        }
        // Keep a tail, so a text across the block border is found; UTF-16 stays aligned.
        qsizetype tail = std::min(m_overlap, size);
        // The next buffer must begin at an even file offset. After a first read of 4194303 bytes,
        // a tail of 28 would start at 4194275, so it grows to 29 and starts at 4194274.
        if ((bufferStart + size - tail) % 2 != 0)
            tail += tail < size ? 1 : -1;
        // The tail may overlap its destination when little was read, which memcpy does not allow.
        std::memmove(m_buffer.data(), m_buffer.data() + size - tail, size_t(tail));
        bufferStart += size - tail;
        kept = tail;
    }
    ::close(fd);
    return found;
}
