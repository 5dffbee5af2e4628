#include "platform/desktop/FileTransfer.h"
#include "platform/files/FileNameBytes.h"
#include "platform/files/RegularFile.h"
#include "platform/desktop/OpenFileLimit.h"
#include "platform/files/SideFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace FileTransfer {

namespace {

int (*g_renameHook)(const char *, const char *) = nullptr;

QByteArray enc(const QString &path)
{
    return FileNameBytes::encode(path);
}

Outcome failed(int err)
{
    return {Result::Failed, QString::fromLocal8Bit(std::strerror(err))};
}

Outcome failed(const QString &why)
{
    return {Result::Failed, why};
}

QString folderOf(const QString &path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? (slash == 0 ? QStringLiteral("/") : QStringLiteral(".")) : path.left(slash);
}

int renameStep(const QByteArray &from, const QByteArray &to, bool replace)
{
    if (g_renameHook)
        return g_renameHook(from.constData(), to.constData());
    return replace ? ::rename(from.constData(), to.constData())
                   : RenameNoReplace(from.constData(), to.constData());
}

// 0 or errno.
int syncFolder(const QString &folder)
{
    const int fd = ::open(enc(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int err = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return err;
}

bool writeAll(int fd, const char *data, ssize_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= n;
    }
    return true;
}

bool g_refuseKernelCopy = false;
quint64 g_fileSystemTypeForTests = 0;
int (*g_flushHook)(int) = nullptr;

FlushKind flushKindOf(int fd)
{
    if (g_fileSystemTypeForTests)
        return FlushKindOf(g_fileSystemTypeForTests);
    struct statfs fs;
    // Unknown: each file is flushed, which reaches the disk everywhere.
    return ::fstatfs(fd, &fs) == 0 ? FlushKindOf(quint64(fs.f_type)) : FlushKind::EachFile;
}

// 0 or errno.
int flushFile(int fd)
{
    if (g_flushHook)
        return g_flushHook(fd);
    return ::fdatasync(fd) == 0 ? 0 : errno;
}

constexpr qint64 kBlock = qint64(8) << 20;

// Keeps a large copy at the disk's pace: each full block goes to the disk at once and the block
// before it is waited for, so no more than two blocks wait in memory. The progress then follows
// the disk, a cancel acts within a block, and the flush at the end has one block left to write
// (without this the flush could write a whole file's worth while nothing moves and no cancel can
// act). The last block is left to that flush, so a small file costs nothing here.
class WriteBehind
{
public:
    explicit WriteBehind(int fd) : m_fd(fd) {}

    // Called with the bytes written so far; 0 or errno.
    int advance(qint64 done, qint64 total)
    {
        if (!m_on || done >= total || done - m_sent < kBlock)
            return 0;
        constexpr unsigned waitFor = SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;
        int err = 0;
        if (::sync_file_range(m_fd, m_sent, done - m_sent, SYNC_FILE_RANGE_WRITE) != 0)
            err = errno;
        else if (m_sent > m_waited && ::sync_file_range(m_fd, m_waited, m_sent - m_waited, waitFor) != 0)
            err = errno;
        if (refused(err)) {
            m_on = false;
            return 0;
        }
        if (err)
            return err;   // a write error or a full disk, seen early
        m_waited = m_sent;
        m_sent = done;
        return 0;
    }

private:
    // File systems without it leave all to the flush at the end.
    static bool refused(int err) { return err == EINVAL || err == ESPIPE || err == ENOSYS || err == EOPNOTSUPP; }

    const int m_fd;
    bool m_on = true;
    qint64 m_sent = 0;     // handed to the disk up to here
    qint64 m_waited = 0;   // on the disk up to here
};

// Copies the bytes of in to out, a new file, from their current offsets: the kernel's copy where
// the file systems allow it, else through a buffer.
Outcome copyBytes(int in, int out, qint64 total, const Progress &progress)
{
    // A buffer that stays in the processor's cache: a large one makes every byte a cache miss.
    constexpr size_t piece = 256 << 10;
    enum class Way { KernelCopy, SendFile, Buffer } way = g_refuseKernelCopy ? Way::Buffer : Way::KernelCopy;
    // As cp does: a larger read-ahead, which a source that is not in memory needs (a small file
    // is read whole at once anyway).
    if (total > qint64(piece))
        ::posix_fadvise(in, 0, 0, POSIX_FADV_SEQUENTIAL);
    WriteBehind writeBehind(out);
    qint64 done = 0;
    std::vector<char> buffer;
    for (;;) {
        ssize_t n = -1;
        if (way == Way::KernelCopy || way == Way::SendFile) {
            n = way == Way::KernelCopy ? ::copy_file_range(in, nullptr, out, nullptr, size_t(kBlock), 0)
                                       : ::sendfile(out, in, nullptr, size_t(kBlock));
            // Nothing was written when these refuse the pair of files: the next way starts afresh.
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP
                          || errno == EPERM)) {
                way = way == Way::KernelCopy ? Way::SendFile : Way::Buffer;
                continue;
            }
        } else {
            if (buffer.empty())
                buffer.resize(piece);
            n = ::read(in, buffer.data(), buffer.size());
            if (n > 0 && !writeAll(out, buffer.data(), n))
                return failed(errno);
        }
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return failed(errno);
        }
        if (n == 0)
            return {};
        done += n;
        if (const int err = writeBehind.advance(done, total))
            return failed(err);
        if (progress && !progress(done, total))
            return {Result::Cancelled, {}};
    }
}

// A copy on its way to the target name: the finished file, or the text of a link.
struct Staged
{
    SideFile file;
    bool isLink = false;
    QByteArray linkText;
};

QByteArray readLink(const QByteArray &path, qint64 sizeHint, int &err)
{
    std::vector<char> text(size_t(std::max<qint64>(sizeHint, 255)) + 1);
    for (;;) {
        const ssize_t len = ::readlink(path.constData(), text.data(), text.size());
        if (len < 0) {
            err = errno;
            return {};
        }
        if (size_t(len) < text.size())
            return QByteArray(text.data(), len);
        text.resize(text.size() * 2);
    }
}

// Writes a copy of source beside target, complete but not yet under its name; bytes: the
// source's size (a link's is the length of its text).
Outcome stage(const QString &source, const QString &target, const Progress &progress, Staged &staged,
              qint64 *bytes = nullptr)
{
    struct stat st;
    const QByteArray src = enc(source);
    if (::lstat(src.constData(), &st) != 0)
        return failed(errno);

    if (S_ISLNK(st.st_mode)) {
        int err = 0;
        staged.linkText = readLink(src, st.st_size, err);
        if (err)
            return failed(err);
        staged.isLink = true;
        if (bytes)
            *bytes = st.st_size;
        return {};
    }
    if (!S_ISREG(st.st_mode))
        return failed(QStringLiteral("not a regular file"));

    // The entry may have become a FIFO since the look above.
    QString why;
    const int in = RegularFile::open(src, O_RDONLY, &why);
    if (in < 0)
        return failed(why);
    if (const int err = staged.file.create(enc(target))) {
        ::close(in);
        return failed(err);
    }
    const int out = staged.file.handle();
    Outcome outcome = copyBytes(in, out, st.st_size, progress);
    ::close(in);
    if (!outcome.ok()) {
        staged.file.discard();
        return outcome;
    }
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (::fchmod(out, st.st_mode & 07777) != 0 || ::futimens(out, times) != 0) {
        const int err = errno;
        staged.file.discard();
        return failed(err);
    }
    if (bytes)
        *bytes = st.st_size;
    return {};
}

// Puts a staged copy under the target name (its data synced first, unless dataOnDisk says the
// caller synced it).
Outcome place(Staged &staged, const QString &target, bool replace, bool dataOnDisk = false)
{
    const int err = staged.isLink ? PlaceSymLink(staged.linkText, enc(target), replace)
                                  : staged.file.place(replace, dataOnDisk);
    if (err == EEXIST && !replace)
        return {Result::Exists, {}};
    return err ? failed(err) : Outcome{};
}

bool sameContent(const QString &source, Staged &staged)
{
    const QByteArray src = enc(source);
    struct stat st;
    if (::lstat(src.constData(), &st) != 0)
        return false;
    if (staged.isLink) {
        int err = 0;
        return S_ISLNK(st.st_mode) && readLink(src, st.st_size, err) == staged.linkText && !err;
    }
    // Opened by the bytes of the names (QFile would encode them its own way), the copy through
    // its held handle: it gets its name only as it is put in place. Each handle is closed by its
    // QFile.
    QFile fa, fb;
    const bool openA = fa.open(RegularFile::open(src, O_RDONLY), QIODevice::ReadOnly,
                               QFileDevice::AutoCloseHandle);
    const bool openB = fb.open(::open(staged.file.openPath().constData(), O_RDONLY | O_CLOEXEC),
                               QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    if (!S_ISREG(st.st_mode) || !openA || !openB || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        const QByteArray pa = fa.read(8 << 20);
        if (pa.isEmpty() || pa != fb.read(8 << 20))
            return false;
    }
    return true;
}

QString deepestExisting(const QString &path)
{
    QString p = QDir::cleanPath(QDir(path).absolutePath());
    while (!QFileInfo::exists(p) && p != QLatin1String("/"))
        p = folderOf(p);
    return p;
}

} // namespace

bool entryExists(const QString &path)
{
    struct stat st;
    return ::lstat(enc(path).constData(), &st) == 0;
}

bool isSymLink(const QString &path)
{
    struct stat st;
    return ::lstat(enc(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool isDirectory(const QString &path)
{
    struct stat st;
    return ::lstat(enc(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

Entry entryOf(const QString &path)
{
    struct stat st;
    if (::lstat(enc(path).constData(), &st) != 0)
        return {};
    return {S_ISDIR(st.st_mode), qint64(st.st_size)};
}

QList<FolderEntry> folderEntries(const QString &folder)
{
    QList<FolderEntry> entries;
    const QByteArray path = enc(folder);
    DIR *dir = ::opendir(path.constData());
    if (!dir)
        return entries;
    const int dfd = ::dirfd(dir);
    while (const dirent *entry = ::readdir(dir)) {
        const char *raw = entry->d_name;
        if (raw[0] == '.' && (raw[1] == 0 || (raw[1] == '.' && raw[2] == 0)))
            continue;
        bool isDir = entry->d_type == DT_DIR;
        // Some file systems leave the type to a look at the entry.
        if (entry->d_type == DT_UNKNOWN) {
            struct stat st;
            isDir = ::fstatat(dfd, raw, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        entries.append({FileNameBytes::decode(QByteArray(raw)), isDir});
    }
    ::closedir(dir);
    return entries;
}

qint64 entrySize(const QString &path)
{
    struct stat st;
    return ::lstat(enc(path).constData(), &st) == 0 ? qint64(st.st_size) : 0;
}

bool isReadOnly(const QString &path)
{
    struct stat st;
    return ::lstat(enc(path).constData(), &st) == 0 && !S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR);
}

bool setReadOnly(const QString &path, bool readOnly)
{
    struct stat st;
    const QByteArray p = enc(path);
    if (::lstat(p.constData(), &st) != 0 || S_ISLNK(st.st_mode))
        return false;
    const mode_t mode = readOnly ? (st.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH))
                                 : (st.st_mode | S_IWUSR);
    return ::chmod(p.constData(), mode & 07777) == 0;
}

// A copy never takes a name of the side-file form: a later sweep could remove it as abandoned.
static Outcome sideFileNameRefused()
{
    return failed(QStringLiteral("the name has the form of an unfinished file of this program"));
}

Outcome copyFile(const QString &source, const QString &target, bool replace, const Progress &progress)
{
    if (IsSideFileName(enc(target)))
        return sideFileNameRefused();
    Staged staged;
    const Outcome copied = stage(source, target, progress, staged);
    if (!copied.ok())
        return copied;
    return place(staged, target, replace);
}

struct CopyBatch::Waiting
{
    QString source;
    QString target;
    Staged staged;
};

namespace {
// Each waiting copy holds a file open: a quarter of what the process may hold, and never more
// than a kill should cost (the copies of one batch).
int filesPerBatch()
{
    constexpr qint64 most = OpenFileLimit::kWanted / 4;
    const qint64 limit = OpenFileLimit::current();
    if (limit == -2)
        return int(most);
    if (limit < 0)
        return 256;
    return int(std::clamp<qint64>(limit / 4, 16, most));
}
}

CopyBatch::CopyBatch(int maxFiles, qint64 maxBytes)
    : m_maxFiles(maxFiles > 0 ? maxFiles : filesPerBatch()), m_maxBytes(maxBytes)
{
}

CopyBatch::~CopyBatch() = default;

Outcome CopyBatch::add(const QString &source, const QString &target, const Progress &progress, QList<Placed> &placed,
                       qint64 *bytes)
{
    if (IsSideFileName(enc(target)))
        return sideFileNameRefused();
    auto waiting = std::make_unique<Waiting>();
    waiting->source = source;
    waiting->target = target;
    qint64 size = 0;
    const Outcome copied = stage(source, target, progress, waiting->staged, &size);
    if (!copied.ok())
        return copied;
    if (bytes)
        *bytes = size;
    if (!waiting->staged.isLink)
        m_bytes += size;
    m_waiting.push_back(std::move(waiting));
    if (int(m_waiting.size()) >= m_maxFiles || m_bytes >= m_maxBytes)
        placed += place();
    return {};
}

QList<CopyBatch::Placed> CopyBatch::place()
{
    QList<Placed> placed;
    if (m_waiting.empty())
        return placed;
    // One sync of each file system the copies are on (a flush per file costs the disk a cache
    // flush each) where that sync reaches the disk, else a flush of each copy; a lone copy
    // flushes just itself as it is placed. A failed sync names nothing: the copies are dropped
    // and say why; a failed flush of one copy drops that copy.
    int syncError = 0;
    const bool synced = m_waiting.size() > 1;
    std::vector<int> flushError(m_waiting.size(), 0);
    if (synced) {
        // A copy is on the file system of its target's folder, and copies come folder by
        // folder: one look when the folder changes.
        struct Device
        {
            dev_t id;
            FlushKind kind;
        };
        std::vector<Device> devices;
        QStringView lastFolder;
        FlushKind kind = FlushKind::FileSystem;
        for (size_t i = 0; i < m_waiting.size() && !syncError; ++i) {
            const auto &w = m_waiting[i];
            if (w->staged.isLink)
                continue;
            const int fd = w->staged.file.handle();
            const QStringView folder = QStringView(w->target).left(w->target.lastIndexOf(QLatin1Char('/')) + 1);
            if (devices.empty() || folder != lastFolder) {
                lastFolder = folder;
                struct stat st;
                if (::fstat(fd, &st) != 0) {
                    syncError = errno;
                    break;
                }
                const auto known = std::find_if(devices.begin(), devices.end(),
                                                [&](const Device &d) { return d.id == st.st_dev; });
                if (known != devices.end()) {
                    kind = known->kind;
                } else {
                    kind = flushKindOf(fd);
                    if (kind == FlushKind::FileSystem && ::syncfs(fd) != 0)
                        syncError = errno;
                    devices.push_back({st.st_dev, kind});
                }
            }
            if (kind == FlushKind::EachFile)
                flushError[i] = flushFile(fd);
        }
    }
    for (size_t i = 0; i < m_waiting.size(); ++i) {
        const auto &w = m_waiting[i];
        const int err = syncError ? syncError : flushError[i];
        Outcome outcome = err ? failed(err) : FileTransfer::place(w->staged, w->target, false, synced);
        if (err && !w->staged.isLink)
            w->staged.file.discard();
        placed.append({w->source, w->target, outcome});
    }
    m_waiting.clear();
    m_bytes = 0;
    return placed;
}

Outcome moveFile(const QString &source, const QString &target, bool replace, const Progress &progress)
{
    if (!entryExists(source))
        return failed(ENOENT);
    if (IsSideFileName(enc(target)))
        return sideFileNameRefused();
    if (renameStep(enc(source), enc(target), replace) == 0)
        return {};
    if (errno == EEXIST)
        return {Result::Exists, {}};
    if (errno != EXDEV)
        return failed(errno);

    Staged staged;
    const Outcome copied = stage(source, target, progress, staged);
    if (!copied.ok())
        return copied;
    if (!sameContent(source, staged))
        return failed(QStringLiteral("the copy differs from the original"));
    const Outcome placed = place(staged, target, replace);
    if (!placed.ok())
        return placed;
    // The copy's name must be on the disk before the original goes.
    if (const int err = syncFolder(folderOf(target)))
        return failed(QStringLiteral("copied, but the copy could not be written to the disk: ")
                      + QString::fromLocal8Bit(std::strerror(err)));
    if (::unlink(enc(source).constData()) != 0)
        return failed(QStringLiteral("copied, but the original could not be removed: ")
                      + QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

Outcome removeFile(const QString &path)
{
    if (::unlink(enc(path).constData()) != 0)
        return failed(errno);
    return {};
}

Outcome removeFolder(const QString &path)
{
    if (::rmdir(enc(path).constData()) != 0)
        return failed(errno);
    return {};
}

Outcome makeFolder(const QString &path)
{
    if (::mkdir(enc(path).constData(), 0777) != 0)
        return failed(errno);
    return {};
}

QString canonicalPathOf(const QString &path)
{
    const QString absolute = QDir::cleanPath(QDir(path).absolutePath());
    const QString existing = deepestExisting(absolute);
    QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        canonical = existing;
    const QString rest = absolute.mid(existing.size());
    return QDir::cleanPath(canonical + rest);
}

quint64 fileSystemOf(const QString &path)
{
    struct stat st;
    if (::stat(enc(deepestExisting(path)).constData(), &st) != 0)
        return 0;
    return quint64(st.st_dev);
}

qint64 freeBytes(const QString &path)
{
    const QStorageInfo info(deepestExisting(path));
    return info.isValid() ? info.bytesAvailable() : -1;
}

void setRenameFunctionForTests(int (*fn)(const char *, const char *))
{
    g_renameHook = fn;
}

void refuseKernelCopyForTests(bool refuse)
{
    g_refuseKernelCopy = refuse;
}

void setFileSystemTypeForTests(quint64 type)
{
    g_fileSystemTypeForTests = type;
}

void setFlushFunctionForTests(int (*fn)(int))
{
    g_flushHook = fn;
}

} // namespace FileTransfer
