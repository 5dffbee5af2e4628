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
// A part in the form of the program's own unfinished files is refused too: the side-file sweep
// would take such a file.
QString ZipEntryNameProblem(const QString &name);

// The entry name a file called name is stored under (a name of FileNameBytes, one part): name
// itself when it is safe, else with every character the restore refuses replaced by '_'. The
// writer then keeps the real name in the entry's comment.
QString ZipSafeEntryName(const QString &name);

// Makes the folder path and the folders above it, by the real bytes of a FileNameBytes name;
// true when it is a folder afterwards.
bool MakeFolders(const QString &path);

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
    // archive is replaced only on success. Paths and entryName are names of FileNameBytes; an
    // entryName that is not a safe entry name is stored readably, and the reader gives the file
    // its real name back.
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
        int mode = -1;         // permission bits the archive records for a file; -1: none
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
