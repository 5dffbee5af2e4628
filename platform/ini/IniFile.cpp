/*
 * Turns the bytes of a settings file into sections and entries, answers reads and edits from that
 * copy in memory, and writes the whole text back. Bytes pass through decode() and parse() into a
 * Content, which load() also leaves in a cache shared by the process; save() goes the other way
 * through toText(). Each list has an index from name to position beside it, so a change that
 * shifts positions must rebuild the index. Edits stay in memory until save() is called. The name
 * checks before a write mirror how parse() cuts lines, so the two must change together.
 */
#include "platform/ini/IniFile.h"
#include "platform/files/RegularFile.h"
#include "platform/ini/WholeWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <limits>
#include <QStringDecoder>
#include <QVarLengthArray>

namespace {

// What the bytes of a settings file say about how it was written.
struct DecodedText
{
    QString text;
    bool ownFormat = true;   // UTF-16LE with BOM (or nothing at all)
};

DecodedText decode(const QByteArray &bytes)
{
    // An empty file keeps ownFormat true, so save() makes no .bak copy of it.
    if (bytes.isEmpty())
        return {};
    if (bytes.startsWith("\xFF\xFE")) {
        const QByteArray body = bytes.mid(2);
        QString text = QString::fromUtf16(reinterpret_cast<const char16_t *>(body.constData()),
                                          body.size() / 2);
        // An odd byte count means the last character is cut off. The division above drops the
        // spare byte (7 bytes give 3 units), and the false flag makes save() keep a copy of the
        // file first.
        return {text, body.size() % 2 == 0};
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(QStringDecoder::Utf16BE);
        return {dec(bytes.mid(2)), false};
    }
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return {QString::fromUtf8(bytes.mid(3)), false};
    // No mark: UTF-16LE shows as zero high bytes in ASCII text, else take it as UTF-8.
    if (bytes.size() >= 2 && bytes.at(1) == '\0' && bytes.at(0) != '\0') {
        QStringDecoder dec(QStringDecoder::Utf16LE);
        return {dec(bytes), false};
    }
    return {QString::fromUtf8(bytes), false};
}

// Takes decimal digits, or hex after "$" or "0x": "$1F" gives 31. out is written only on success,
// so a caller's default survives a failure.
bool parseInteger(QString s, int &out)
{
    s = s.trimmed();
    bool ok = false;
    qlonglong v = 0;
    if (s.startsWith(QLatin1Char('$')))
        v = s.mid(1).toLongLong(&ok, 16);
    else if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = s.mid(2).toLongLong(&ok, 16);
    else
        v = s.toLongLong(&ok, 10);
    // Parsing in 64 bits lets a number too large for int be refused instead of wrapped:
    // "0xFFFFFFFF" is 4294967295, above the limit of 2147483647.
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    out = int(v);
    return true;
}

// Parsed files by path, with the bytes they were parsed from: a reader whose file still holds the
// same bytes shares the parse.
template <typename Content>
struct ParseCache
{
    // Guards files. It is held for a lookup or an insert, not while a file is read or parsed.
    QMutex mutex;
    // One entry per path: a later insert replaces the earlier bytes and their parse.
    QHash<QString, std::pair<QByteArray, Content>> files;

    // The cache is a template because IniFile::Content is private and cannot be named here;
    // IniFile's own members supply the type.
    static ParseCache &instance()
    {
        static ParseCache cache;
        return cache;
    }
};

bool hasOuterBlanks(const QString &text)
{
    // Uses the same trimmed() as parse(), so tabs count as blanks too. An empty text has none.
    return text.size() != text.trimmed().size();
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

// Foresees what parse() would make of the header line: "a]b" would end at the first "]" and come
// back as "a".
bool readsBackAsSection(const QString &name)
{
    return !hasLineBreak(name) && !hasOuterBlanks(name) && !name.contains(QLatin1Char(']'));
}

// "a=b" would come back as key "a", ";x" would be skipped as a comment, and "[x" would open a
// section.
bool readsBackAsKey(const QString &key)
{
    return !key.isEmpty() && !hasLineBreak(key) && !hasOuterBlanks(key) && !key.contains(QLatin1Char('='))
           && !key.startsWith(QLatin1Char(';')) && !key.startsWith(QLatin1Char('['));
}

bool isQuoted(QStringView value)
{
    return value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"'));
}

// Reading trims a value and drops one pair of outer quotes: such values are written quoted.
QString encodeValue(const QString &value)
{
    // A value that already has outer quotes gets a second pair, because reading removes one: "x"
    // is written as ""x"" and comes back with its own quotes.
    if (hasOuterBlanks(value) || isQuoted(value))
        return QLatin1Char('"') + value + QLatin1Char('"');
    return value;
}

QString decodeValue(QStringView value)
{
    return (isQuoted(value) ? value.mid(1, value.size() - 2) : value).toString();
}

} // namespace

IniFile::IniFile(const QString &path)
    : m_path(path)
    , m_content(load(path))
{
}

IniFile::Content IniFile::load(const QString &path)
{
    // Anything but a plain file (a pipe would block the open) is left alone and reads as empty.
    QFile f;
    if (!RegularFile::openForReading(f, path))
        return {};
    // Asking for one byte above the limit tells a file of exactly the limit, which is parsed, from
    // a larger one.
    const QByteArray bytes = f.read(kMaxFileSize + 1);
    if (bytes.size() > kMaxFileSize) {
        Content damaged;
        // The sections stay empty, but the flag makes save() copy the whole file aside before
        // replacing it.
        damaged.foreignFile = true;
        return damaged;
    }
    auto &cache = ParseCache<Content>::instance();
    {
        QMutexLocker lock(&cache.mutex);
        const auto it = cache.files.constFind(path);
        // The file is read on every load; a hit spares only the decoding and parsing. Comparing
        // the bytes themselves also catches a change that leaves the size the same.
        if (it != cache.files.cend() && it->first == bytes)
            return it->second;
    }
    const DecodedText decoded = decode(bytes);
    Content content = parse(decoded.text);
    content.foreignFile = !decoded.ownFormat;
    remember(path, bytes, content);
    return content;
}

void IniFile::remember(const QString &path, const QByteArray &bytes, const Content &content)
{
    auto &cache = ParseCache<Content>::instance();
    QMutexLocker lock(&cache.mutex);
    cache.files.insert(path, {bytes, content});
}

// Must agree with operator==: names that differ only in case have to give the same hash, or the
// index would miss them.
size_t IniFile::Name::hash(const QString &text, size_t seed)
{
    // Names are nearly always short ASCII, whose folding is plain lower case: done on the stack.
    QVarLengthArray<char16_t, 64> lower;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // One character outside ASCII sends the whole name through full case folding; what was
        // gathered in lower is dropped.
        if (u >= 0x80)
            return qHash(text.toCaseFolded(), seed);
        lower.append(u >= 'A' && u <= 'Z' ? char16_t(u + ('a' - 'A')) : u);
    }
    return qHash(QStringView(lower.constData(), lower.size()), seed);
}

// The pointer leads into entries and holds only until that list is changed.
const IniFile::Entry *IniFile::Section::find(const QString &key) const
{
    const auto it = index.constFind(Name{key});
    return it == index.cend() ? nullptr : &entries.at(*it);
}

// Needed after entries are removed, since each later entry moves down and its stored position no
// longer fits.
void IniFile::Section::reindex()
{
    index.clear();
    for (qsizetype i = 0; i < entries.size(); ++i)
        index.insert(Name{entries.at(i).key}, i);
}

IniFile::Content IniFile::parse(const QString &text)
{
    Content content;
    Section *current = nullptr;
    const QStringView all(text);
    // A last line without a line break is still read: to becomes the text's size, and from then
    // passes it, which ends the loop.
    for (qsizetype from = 0; from <= all.size();) {
        qsizetype to = all.indexOf(QLatin1Char('\n'), from);
        if (to < 0)
            to = all.size();
        // Trimming also takes off the CR of a CR LF line end.
        const QStringView line = all.mid(from, to - from).trimmed();
        from = to + 1;
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            const qsizetype close = line.indexOf(QLatin1Char(']'));
            // A header without "]" takes the rest of the line as its name, and text after the
            // first "]" is ignored.
            const QString name = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed().toString();
            auto it = content.index.constFind(Name{name});
            if (it == content.index.cend()) {
                // The size before the append is the position the new section will get.
                it = content.index.insert(Name{name}, content.sections.size());
                content.sections.append({name, {}, {}});
            }
            // Fetched anew for each header, because an append may move the sections and leave an
            // older pointer dangling. A repeated header continues the section already there.
            current = &content.sections[*it];
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Skips entries before the first header, lines without "=" and lines that start with it.
        if (!current || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed().toString();
        const qsizetype known = current->index.size();
        qsizetype &at = current->index[Name{key}];   // one lookup: finds or adds
        // An unchanged size means the key was there: after "A=1", the line "a=2" is dropped and
        // the value stays 1.
        if (current->index.size() == known)
            continue;   // the first of two equal keys counts
        at = current->entries.size();
        // Only the first "=" divides the line, so "a=b=c" gives key "a" with value "b=c".
        current->entries.append({key, decodeValue(line.mid(eq + 1).trimmed())});
    }
    return content;
}

const IniFile::Section *IniFile::findSection(const QString &name) const
{
    const auto it = m_content.index.constFind(Name{name});
    return it == m_content.index.cend() ? nullptr : &m_content.sections.at(*it);
}

IniFile::Section *IniFile::findSection(const QString &name)
{
    const auto it = m_content.index.constFind(Name{name});
    return it == m_content.index.cend() ? nullptr : &m_content.sections[*it];
}

// The reference holds only until another section is added or removed.
IniFile::Section &IniFile::ensureSection(const QString &name)
{
    if (Section *s = findSection(name))
        return *s;
    m_content.index.insert(Name{name}, m_content.sections.size());
    m_content.sections.append({name, {}, {}});
    return m_content.sections.last();
}

void IniFile::reindexSections()
{
    m_content.index.clear();
    for (qsizetype i = 0; i < m_content.sections.size(); ++i)
        m_content.index.insert(Name{m_content.sections.at(i).name}, i);
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    if (const Section *s = findSection(section))
        if (const Entry *e = s->find(key))
            return e->value;
    return def;
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    int v = def;
    // A missing key reads as an empty text, which fails to parse, so it gives def just as a
    // malformed number does.
    return parseInteger(readString(section, key), v) ? v : def;
}

bool IniFile::readBool(const QString &section, const QString &key, bool def) const
{
    // Any number but 0 is true; a word such as "true" is no number and gives def.
    return readInteger(section, key, def ? 1 : 0) != 0;
}

double IniFile::readFloat(const QString &section, const QString &key, double def) const
{
    bool ok = false;
    const double v = readString(section, key).trimmed().toDouble(&ok);
    return ok ? v : def;
}

bool IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // What the next start could not read back is not kept here either.
    if (!readsBackAsSection(section) || !readsBackAsKey(key))
        return false;
    // A line break in a value would split it into two entries on the next read.
    QString clean = value;
    // Each character is replaced by itself, so a CR LF pair becomes two blanks.
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    Section &s = ensureSection(section);
    const auto it = s.index.constFind(Name{key});
    if (it != s.index.cend()) {
        // Only the value changes: the entry keeps its place and the spelling of its key.
        s.entries[*it].value = clean;
        return true;
    }
    s.index.insert(Name{key}, s.entries.size());
    s.entries.append({key, clean});
    return true;
}

bool IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    return writeString(section, key, QString::number(value));
}

bool IniFile::writeBool(const QString &section, const QString &key, bool value)
{
    return writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::sectionExists(const QString &section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(const QString &section, const QString &key) const
{
    const Section *s = findSection(section);
    return s && s->find(key);
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section &s : m_content.sections)
        names << s.name;
    return names;
}

QStringList IniFile::readSection(const QString &section) const
{
    QStringList keys;
    if (const Section *s = findSection(section))
        for (const Entry &e : s->entries)
            keys << e.key;
    return keys;
}

void IniFile::eraseSection(const QString &section)
{
    // removeIf() returns how many were removed, so the index is rebuilt only when positions have
    // moved.
    if (m_content.sections.removeIf([&](const Section &s) {
            return s.name.compare(section, Qt::CaseInsensitive) == 0;
        }))
        reindexSections();
}

// The section stays even when its last key goes; RegistryStore::createKey() relies on this.
void IniFile::deleteKey(const QString &section, const QString &key)
{
    if (Section *s = findSection(section))
        if (s->entries.removeIf([&](const Entry &e) { return e.key.compare(key, Qt::CaseInsensitive) == 0; }))
            s->reindex();
}

// Writes what parse() stored, so comment lines and entries it skipped do not appear.
QString IniFile::toText() const
{
    QString out;
    for (qsizetype i = 0; i < m_content.sections.size(); ++i) {
        const Section &s = m_content.sections.at(i);
        if (i > 0)
            out += QLatin1String("\r\n");
        out += QLatin1Char('[') + s.name + QLatin1String("]\r\n");
        for (const Entry &e : s.entries)
            out += e.key + QLatin1Char('=') + encodeValue(e.value) + QLatin1String("\r\n");
    }
    return out;
}

bool IniFile::save()
{
    // A file we could not read as our own is kept once, so nothing the user had is lost.
    m_error.clear();
    if (m_content.foreignFile) {
        // The copy comes before the write, and a failure here ends the save while the user's file
        // is still in place.
        if (!CopyWhole(m_path, m_path + QStringLiteral(".bak"), &m_error))
            return false;
    }
    const QString text = toText();
    QByteArray bytes("\xFF\xFE", 2);
    // Two bytes per UTF-16 unit, in the machine's own order, follow the mark: a text of 10 units
    // makes 22 bytes.
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    if (!SaveWhole(m_path, bytes, &m_error))
        return false;
    // Cleared only after a successful write, so a failed save makes its copy again next time, and
    // before remember(), so that later readers of these bytes do not get the flag set.
    m_content.foreignFile = false;
    remember(m_path, bytes, m_content);
    return true;
}
