#pragma once
#include <QString>
#include <QtGlobal>
#include <QList>
#include <functional>
#include <memory>
#include <vector>

// File copies, moves and deletes that never leave a half-written file under a target name.
// A copy is written to a side file beside the target (see SideFile), synced once, then put into
// place; a symbolic link is copied as a link. Paths use '/'.
namespace FileTransfer {

enum class Result { Ok, Cancelled, Exists, Failed };

struct Outcome
{
    Result result = Result::Ok;
    QString error;   // the system's reason when Failed
    bool ok() const { return result == Result::Ok; }
};

// Called after each piece of a copy (at most 8 MB, and a large copy waits for the disk between
// pieces) with the bytes written so far and the file's size; returning false cancels the copy.
using Progress = std::function<bool(qint64 done, qint64 total)>;

// Entry tests on the entry itself (a symbolic link is not followed).
bool entryExists(const QString &path);
bool isSymLink(const QString &path);
bool isDirectory(const QString &path);   // a real folder, not a link to one
qint64 entrySize(const QString &path);   // 0 when missing
// Both of the above with one look at the entry, for walks over many.
struct Entry
{
    bool isDirectory = false;
    qint64 size = 0;
};
Entry entryOf(const QString &path);
// The entries of a folder (not "." and ".."), named as FileNameBytes::entryNames names them, each
// marked when it is a real folder; the listing's own types spare a look at each entry.
struct FolderEntry
{
    QString name;
    bool isDirectory = false;
};
QList<FolderEntry> folderEntries(const QString &folder);

// "Read-only" is a file without its owner's write permission; links never are.
bool isReadOnly(const QString &path);
// Sets or clears read-only: removes all write permissions, or gives the owner write permission.
bool setReadOnly(const QString &path, bool readOnly);

// Copies source to target. replace false: an existing target is left alone and Exists returned
// (checked at the rename, so two copies never take the same name).
Outcome copyFile(const QString &source, const QString &target, bool replace,
                 const Progress &progress = {});
// Copies of many new files whose data reaches the disk with one flush for the lot instead of one
// per file: each copy waits beside its target with no name until the batch is full (in files or
// in bytes), then the file systems are synced once and the copies take their names. On a file
// system whose sync does not reach the disk (see FlushKindOf) each copy is flushed instead. No copy has
// its name before its data is on the disk; a kill loses at most the copies of one batch, and
// those are side files that no one sees (or that the next sweep removes).
class CopyBatch
{
public:
    struct Placed
    {
        QString source;
        QString target;
        Outcome outcome;   // Exists when the target appeared meanwhile (it is left alone)
    };

    // maxFiles 0: as many as a quarter of the open files the process may have (each waiting copy
    // holds one), between 16 and 4096 (see OpenFileLimit).
    explicit CopyBatch(int maxFiles = 0, qint64 maxBytes = qint64(64) << 20);
    ~CopyBatch();   // copies not placed are dropped
    CopyBatch(const CopyBatch &) = delete;
    CopyBatch &operator=(const CopyBatch &) = delete;

    // Writes a copy of source beside target, which it never replaces. A copy that fails or is
    // cancelled comes back at once (nothing of it stays); a written one waits for its batch, and
    // bytes (when given) receives its size. When the batch is full it is placed, and what became
    // of its copies is appended to placed.
    Outcome add(const QString &source, const QString &target, const Progress &progress, QList<Placed> &placed,
                qint64 *bytes = nullptr);
    // Flushes the waiting copies and gives them their names.
    QList<Placed> place();
    int waiting() const { return int(m_waiting.size()); }

private:
    struct Waiting;
    std::vector<std::unique_ptr<Waiting>> m_waiting;
    const int m_maxFiles;
    const qint64 m_maxBytes;
    qint64 m_bytes = 0;
};

// Moves by a rename; across file systems it copies, compares the copy with the source, renames it
// into place and only then deletes the source.
Outcome moveFile(const QString &source, const QString &target, bool replace,
                 const Progress &progress = {});
// Deletes a file or link (never what a link points to).
Outcome removeFile(const QString &path);
// Removes an empty folder.
Outcome removeFolder(const QString &path);
// Creates one folder level.
Outcome makeFolder(const QString &path);

// The canonical form of path; for a path that does not exist (yet), the canonical form of its
// deepest existing folder followed by the rest.
QString canonicalPathOf(const QString &path);
// The id of the file system that holds path, or of its deepest existing folder.
quint64 fileSystemOf(const QString &path);
// Bytes available to the user on the file system of path (or of its deepest existing folder);
// -1 when unknown.
qint64 freeBytes(const QString &path);

// For tests: replaces the rename step of moveFile (same signature as rename(2)).
void setRenameFunctionForTests(int (*fn)(const char *, const char *));
// For tests: copies go through the buffer, as on file systems that refuse the kernel's copy.
void refuseKernelCopyForTests(bool refuse);
// For tests: the file system type (statfs f_type) that picks how a batch is flushed; 0: the real one.
void setFileSystemTypeForTests(quint64 type);
// For tests: replaces the flush of one copy of a batch (fdatasync; returns 0 or errno).
void setFlushFunctionForTests(int (*fn)(int));

} // namespace FileTransfer
