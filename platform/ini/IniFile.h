#pragma once
#include <QString>
#include <QStringList>
#include <QList>

// An INI file as the program keeps its settings: UTF-16LE with a byte-order mark, sections and keys
// kept in file order, their names matched without regard to case. The whole file is read on
// construction and written back atomically by save(). A missing, empty or damaged file reads as
// empty; a file that was not written by us is kept as <name>.bak before the first save replaces it.
class IniFile
{
public:
    explicit IniFile(const QString &path);

    QString path() const { return m_path; }

    QString readString(const QString &section, const QString &key, const QString &def = {}) const;
    int readInteger(const QString &section, const QString &key, int def = 0) const;
    bool readBool(const QString &section, const QString &key, bool def = false) const;
    double readFloat(const QString &section, const QString &key, double def = 0.0) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void writeBool(const QString &section, const QString &key, bool value);   // "1" / "0"
    void writeFloat(const QString &section, const QString &key, double value); // '.' decimal

    bool sectionExists(const QString &section) const;
    bool valueExists(const QString &section, const QString &key) const;
    QStringList sections() const;
    QStringList readSection(const QString &section) const;   // key names in file order
    void eraseSection(const QString &section);
    void deleteKey(const QString &section, const QString &key);

    // Writes the file (UTF-16LE, BOM, CR LF lines) through a temporary file. False when it failed;
    // the old file is then untouched.
    bool save();

    // The text the file would hold (for tests and for comparing).
    QString toText() const;

private:
    struct Entry { QString key; QString value; };
    struct Section { QString name; QList<Entry> entries; };

    void parse(const QString &text);
    const Section *findSection(const QString &name) const;
    Section *findSection(const QString &name);
    Section &ensureSection(const QString &name);

    QString m_path;
    QList<Section> m_sections;
    bool m_foreignFile = false;   // read as something other than UTF-16LE with BOM
};
