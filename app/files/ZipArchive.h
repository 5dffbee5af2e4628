#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <functional>

struct zip;

// Zip archives of backup and restore, on libzip.
//
// Writing goes through a side file in the archive's folder (SideFile) that replaces the archive
// only when libzip finished it, every write succeeded and it reads back with the right entry and
// size, so a full disk or a crash never leaves a damaged archive under the real name, nor costs
// an older one, nor leaves a file behind. An archive is never more readable than the file it holds.
//
// Reading checks every entry before anything is extracted: names that would leave the target
// folder (absolute, "..", drive letters, backslashes), symbolic links, encrypted or unsupported
// entries, duplicates, too many entries and sizes beyond the limit refuse the whole archive.
// Each entry is extracted to a side file next to its target, checked, and then renamed over the
// target, so an existing file survives any failure.

// Why an entry name is unsafe to extract (empty when it is fine). Names use '/' as separator.
QString ZipEntryNameProblem(const QString &name);

class ZipWriter
{
public:
    enum class Status { Ok, DiskFull, Failed };
    struct Result
    {
        Status status = Status::Failed;
        QString error;
    };

    // Writes archive holding one entry, entryName, with the bytes of source (deflate). An existing
    // archive is replaced only on success.
    static Result writeSingleFile(const QString &archive, const QString &source, const QString &entryName);
};

class ZipReader
{
public:
    // No archive a backup makes comes near these; beyond them an archive is refused.
    static constexpr int maxEntries = 1000;
    static constexpr qint64 maxTotalSize = qint64(2) << 30;

    struct Entry
    {
        int index = -1;
        QString name;          // relative, '/'-separated, checked
        qint64 size = 0;       // declared uncompressed size
        QDateTime modified;
        bool isDir = false;
    };

    enum class ExtractStatus { Ok, Refused, DiskFull, Failed };
    struct ExtractResult
    {
        ExtractStatus status = ExtractStatus::Failed;
        QString error;
    };
    // Runs on the complete temporary file before it replaces the target; false (with why) refuses it.
    using Check = std::function<bool(const QString &tempFile, QString *why)>;

    ZipReader() = default;
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    // Opens the archive and checks all its entries. False with errorText() when it is missing,
    // not a zip archive, damaged or unsafe; nothing is then readable.
    bool open(const QString &path);
    void close();
    QString errorText() const { return m_error; }

    QList<Entry> entries() const { return m_entries; }

    // Where entry lands when extracted into folder.
    static QString targetPath(const QString &folder, const Entry &entry);
    // Extracts entry into folder (making its sub-folders, never through a link) through a side
    // file beside the target; check (when set) decides whether it may replace the target.
    ExtractResult extract(const Entry &entry, const QString &folder, const Check &check = {});

private:
    bool fail(const QString &text);

    zip *m_zip = nullptr;
    QList<Entry> m_entries;
    QString m_error;
};
