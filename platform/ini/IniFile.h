#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// An INI file as the program keeps its settings: UTF-16LE with a byte-order mark, sections and keys
// kept in file order, their names matched without regard to case. The whole file is read on
// construction and written back atomically by save(). A missing, empty or damaged file reads as
// empty; a file that was not written by us, or one far larger than any we write, is kept as
// <name>.bak before the first save replaces it.
//
// Many readers open the same settings file one after the other, so a parsed file is kept per path
// and shared (copy on write) as long as the file's bytes are unchanged.
class IniFile
{
public:
    // Files above this size are taken as damaged: they read as empty.
    static constexpr qint64 kMaxFileSize = 8 * 1024 * 1024;

    explicit IniFile(const QString &path);

    QString path() const { return m_path; }

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    int readInteger(const QString &section, const QString &key, int def = 0) const;
    bool readBool(const QString &section, const QString &key, bool def = false) const;
    double readFloat(const QString &section, const QString &key, double def = 0.0) const;

    // A name the file cannot hold so that it reads back the same (a line break, outer blanks, "]"
    // in a section name; "=", a leading ";" or "[" in a key, or an empty key) is refused: false,
    // and nothing is written. A line break in a value becomes a blank; a value with outer blanks is
    // kept in double quotes, which reading removes, as Windows reads INI files.
    bool writeString(const QString &section, const QString &key, const QString &value);
    bool writeInteger(const QString &section, const QString &key, int value);
    bool writeBool(const QString &section, const QString &key, bool value);   // "1" / "0"

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList readSection(const QString &section) const;   // key names in file order
    void eraseSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);

    // Writes the file (UTF-16LE, BOM, CR LF lines) through a temporary file. False when it failed;
    // the old file is then untouched and errorString() says why.
    bool save();
    QString errorString() const { return m_error; }

    // The text the file would hold (for tests and for comparing).
    QString toText() const;

private:
    // A section or key name in an index: equal and hashed without regard to case. It shares the
    // text of the entry it stands for, so an index costs no copies of the names.
    struct Name
    {
        QString text;
        static size_t hash(const QString &text, size_t seed);
        friend bool operator==(const Name &a, const Name &b)
        {
            return a.text.compare(b.text, Qt::CaseInsensitive) == 0;
        }
        friend size_t qHash(const Name &name, size_t seed) { return hash(name.text, seed); }
    };
    struct Entry { QString key; QString value; };
    // Entries in file order, with an index by key beside them.
    struct Section
    {
        QString name;
        QList<Entry> entries;
        QHash<Name, qsizetype> index;
        const Entry *find(const QString &key) const;
        void reindex();
    };
    // Sections in file order, with an index by name.
    struct Content
    {
        QList<Section> sections;
        QHash<Name, qsizetype> index;
        bool foreignFile = false;   // read as something other than UTF-16LE with BOM
    };

    static Content load(const QString &path);
    static void remember(const QString &path, const QByteArray &bytes, const Content &content);
    static Content parse(const QString &text);
    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    Section &ensureSection(const QString &name);
    void reindexSections();

    QString m_path;
    Content m_content;
    QString m_error;
};
