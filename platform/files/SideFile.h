#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QtGlobal>

#include <sys/types.h>

// A file written beside its final name and put under that name only when complete, so a crash
// never leaves a partial file under the final name, and nothing it leaves outlives its process.
//
// Where the file system allows it the file is anonymous (O_TMPFILE): it has no name until it is
// linked into place, and a killed process leaves nothing. Elsewhere it is named
// ".<name>.part-<pid>-XXXXXX" and locked (flock) while its process lives; the first side file a
// process makes in a folder removes what dead processes left there, and nothing else.
//
// Paths are the file system's bytes (QFile::encodeName of a QString path, or the raw name).
class SideFile
{
public:
    SideFile() = default;
    ~SideFile();   // a file not placed is dropped
    SideFile(const SideFile &) = delete;
    SideFile &operator=(const SideFile &) = delete;

    // Creates the file (owner-only until placed) in the folder of target; errno on failure, else 0.
    int create(const QByteArray &target);

    int handle() const { return m_fd; }
    bool isOpen() const { return m_fd >= 0; }
    // Gives an anonymous file a side name (still held). place() does this the moment a rename
    // needs it; a reader needs no name (openPath). Returns 0 or errno.
    int giveName();
    // The side file's name; empty while it is anonymous.
    QByteArray path() const { return m_name; }
    // A name that opens this file while it is open, for readers that open by name (checks of the
    // content before it is placed): its side name, or while anonymous a name of the process's
    // own handle, so the file gets no name in its folder for them. Empty when not open.
    QByteArray openPath() const;

    // Flushes the data to the disk once and puts the file under its target name. replace false:
    // an existing target stays and EEXIST comes back. Returns 0 or errno; on failure the old
    // target is untouched and the side file is dropped. dataOnDisk: the caller has flushed the
    // data already (one sync of the file system for many side files), so it is not flushed again.
    int place(bool replace, bool dataOnDisk = false);
    // Drops the file without placing it.
    void discard();

private:
    QByteArray m_target;
    QByteArray m_name;   // empty when anonymous
    int m_fd = -1;
};

// True when path is an openPath() of an anonymous side file: a link to the open file that leads
// to no name, which opens only by following the link itself (SQLite resolves links first).
bool IsHeldFilePath(const QByteArray &path);

// Renames without replacing: EEXIST when to is there (a hard link and unlink on file systems
// that lack the flag, which is just as exclusive). Returns 0 or -1 with errno.
int RenameNoReplace(const char *from, const char *to);

// Makes a symbolic link holding text at target, the same way: never half there, an existing
// target replaced only when replace is true (else EEXIST). Returns 0 or errno.
int PlaceSymLink(const QByteArray &text, const QByteArray &target, bool replace);

// True when the last part of name has the exact form of a side file's name. Files brought in
// from elsewhere (restored, copied) never take such a name, so a sweep can never take them.
bool IsSideFileName(const QByteArray &name);

// Removes the side files in folder that provably were abandoned: a name of the exact form this
// unit makes, owned by this user, whose process is gone and which no one holds locked. Run by
// the first side file a process makes in a folder; callable at any time.
void SweepSideFiles(const QByteArray &folder);

// Copies the regular file source to target through a side file: target is replaced only by the
// whole copy (with target's old mode, or a new file's), and a failure leaves it as it was, leaves
// nothing beside it and says why in error (when given).
bool CopyWhole(const QString &source, const QString &target, QString *error = nullptr);

// How the data of files written on a file system reaches its disk: one sync of the whole file
// system for many files, or a flush of each file. A sync of the file system stops at the kernel
// where a daemon, a server or a lower file system holds the data (FUSE, NFS, SMB, 9p, eCryptfs:
// nothing asks them to write), so only the file systems known to sync through take the one sync.
enum class FlushKind { FileSystem, EachFile };
// By the file system's type (statfs f_type).
FlushKind FlushKindOf(quint64 fileSystemType);

// A side file as a device, used like QSaveFile: open() makes the side file beside target (a
// name from FileNameBytes, so its real bytes), writes, reads and seeks go to it, and commit()
// flushes it and puts it under target's name with the old file's mode (a new file's default
// mode when there was none). Not committed, the target stays as it was and nothing is left.
// Every failed write says why (a short write reports the full disk).
class SideFileDevice : public QIODevice
{
public:
    explicit SideFileDevice(const QString &target);
    ~SideFileDevice() override;

    // Any mode opens the file for reading and writing. False with errorString() on failure.
    bool open(OpenMode mode) override;
    void close() override;
    bool commit();
    void cancelWriting();

    // A name that opens the same file while it is open, for libraries that write by name.
    QByteArray openPath() const;

    bool isSequential() const override { return false; }
    qint64 size() const override;
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    QByteArray m_target;
    SideFile m_side;
    QString m_writeError;   // the first failed write's reason; commit() refuses after one
};
