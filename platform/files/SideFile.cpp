#include "platform/files/SideFile.h"
#include "platform/files/FileNameBytes.h"
#include "platform/files/RegularFile.h"

#include <QMutex>
#include <QRandomGenerator>
#include <QSet>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray kTag = QByteArrayLiteral(".part-");
constexpr int kRandomChars = 6;
constexpr int kNameMax = 255;

QByteArray folderOf(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

QByteArray nameOf(const QByteArray &path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

bool isAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// A fresh side-file name beside target: ".<name>.part-<pid>-XXXXXX", the name cut short so the
// whole stays within the file system's limit.
QByteArray sideNameFor(const QByteArray &target)
{
    static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    QByteArray tail = kTag + QByteArray::number(qint64(::getpid())) + '-';
    for (int i = 0; i < kRandomChars; ++i)
        tail += letters[QRandomGenerator::global()->bounded(int(sizeof letters - 1))];
    QByteArray name = nameOf(target);
    qsizetype keep = kNameMax - 1 - tail.size();
    if (name.size() > keep) {
        // Cut before a whole character, so the name still reads as the text it was.
        while (keep > 0 && (quint8(name.at(keep)) & 0xC0) == 0x80)
            --keep;
        name.truncate(keep);
    }
    const QByteArray folder = folderOf(target);
    return (folder == "/" ? folder : folder + '/') + '.' + name + tail;
}

// The process id in a name of the exact form sideNameFor() makes: "." + name + ".part-" + pid +
// "-" + six letters or digits, the pid in plain decimal (no sign, no leading zero); else 0.
qint64 sideFilePid(const QByteArray &name)
{
    if (!name.startsWith('.') || name.size() > kNameMax)
        return 0;
    const int tag = name.lastIndexOf(kTag);
    if (tag <= 1)
        return 0;
    const QByteArray rest = name.mid(tag + kTag.size());
    const qsizetype dash = rest.size() - kRandomChars - 1;
    if (dash < 1 || rest.at(dash) != '-' || rest.at(0) == '0' || dash > 10)
        return 0;
    for (const char c : rest.right(kRandomChars))
        if (!isAlnum(c))
            return 0;
    qint64 pid = 0;
    for (const char c : rest.left(dash)) {
        if (c < '0' || c > '9')
            return 0;
        pid = pid * 10 + (c - '0');
    }
    return pid <= std::numeric_limits<pid_t>::max() ? pid : 0;
}

// Only a process that provably does not exist: one we may not signal is alive.
bool processIsGone(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// The first side file of a process in a folder clears that folder; later ones need not.
void sweepOnce(const QByteArray &folder)
{
    static QMutex mutex;
    static QSet<QByteArray> swept;
    {
        QMutexLocker lock(&mutex);
        if (swept.contains(folder))
            return;
        swept.insert(folder);
    }
    SweepSideFiles(folder);
}

bool sameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool anonymousFilesLinkable()
{
    static const bool proc = ::access("/proc/self/fd", X_OK) == 0;
    return proc;
}

QByteArray procPath(int fd)
{
    return QByteArrayLiteral("/proc/self/fd/") + QByteArray::number(fd);
}

// Opens a new named side file, locked. A sweeper that opened it before the lock was taken
// removes it; the name is then checked to still be ours.
int createNamed(const QByteArray &target, QByteArray &name, int &fdOut)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = sideNameFor(target);
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        struct stat mine, named;
        if (::flock(fd, LOCK_EX) == 0 && ::fstat(fd, &mine) == 0
            && ::lstat(name.constData(), &named) == 0 && sameFile(mine, named)) {
            fdOut = fd;
            return 0;
        }
        ::close(fd);
    }
    return EEXIST;
}

} // namespace

SideFile::~SideFile()
{
    discard();
}

int SideFile::create(const QByteArray &target)
{
    discard();
    m_target = target;
    const QByteArray folder = folderOf(target);
    sweepOnce(folder);
#ifdef O_TMPFILE
    if (anonymousFilesLinkable()) {
        const int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (fd >= 0) {
            // Held so a sweeper leaves it alone while it has a name on its way into place.
            ::flock(fd, LOCK_EX);
            m_fd = fd;
            return 0;
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            return errno;
    }
#endif
    return createNamed(target, m_name, m_fd);
}

int SideFile::giveName()
{
    if (m_fd < 0)
        return EBADF;
    if (!m_name.isEmpty())
        return 0;
    const QByteArray proc = procPath(m_fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = sideNameFor(m_target);
        if (::linkat(AT_FDCWD, proc.constData(), AT_FDCWD, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
            m_name = name;
            return 0;
        }
        if (errno != EEXIST)
            return errno;
    }
    return EEXIST;
}

QByteArray SideFile::openPath() const
{
    if (m_fd < 0)
        return {};
    return m_name.isEmpty() ? procPath(m_fd) : m_name;
}

bool IsHeldFilePath(const QByteArray &path)
{
    static const QByteArray prefix = procPath(0).chopped(1);
    return path.startsWith(prefix);
}

int SideFile::place(bool replace, bool dataOnDisk)
{
    if (m_fd < 0)
        return EBADF;
    if (!dataOnDisk && ::fdatasync(m_fd) != 0) {
        const int err = errno;
        discard();
        return err;
    }
    int err = 0;
    if (m_name.isEmpty() && !replace) {
        if (::linkat(AT_FDCWD, procPath(m_fd).constData(), AT_FDCWD, m_target.constData(), AT_SYMLINK_FOLLOW) != 0)
            err = errno;
    } else {
        // A link cannot replace a file: with a side name, a rename puts it over the target.
        if (const int named = giveName()) {
            discard();
            return named;
        }
        const int rc = replace ? ::rename(m_name.constData(), m_target.constData())
                               : RenameNoReplace(m_name.constData(), m_target.constData());
        if (rc != 0)
            err = errno;
        else
            m_name.clear();
    }
    discard();
    return err;
}

void SideFile::discard()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    if (!m_name.isEmpty())
        ::unlink(m_name.constData());
    m_name.clear();
}

FlushKind FlushKindOf(quint64 fileSystemType)
{
    // Their sync of the file system writes the data and flushes the disk's cache (overlay: that
    // of the file system it writes to).
    switch (fileSystemType) {
    case 0xEF53:       // ext2, ext3, ext4
    case 0x58465342:   // XFS
    case 0x9123683E:   // Btrfs
    case 0xF2F52010:   // F2FS
    case 0x2FC12FC1:   // ZFS
    case 0xCA451A4E:   // bcachefs
    case 0x794C7630:   // overlay
    case 0x01021994:   // tmpfs: no disk, nothing to reach
    case 0x858458F6:   // ramfs
        return FlushKind::FileSystem;
    default:
        return FlushKind::EachFile;
    }
}

int RenameNoReplace(const char *from, const char *to)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return -1;
    if (::link(from, to) != 0)
        return -1;
    ::unlink(from);
    return 0;
}

int PlaceSymLink(const QByteArray &text, const QByteArray &target, bool replace)
{
    if (!replace)
        return ::symlink(text.constData(), target.constData()) == 0 ? 0 : errno;
    sweepOnce(folderOf(target));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = sideNameFor(target);
        if (::symlink(text.constData(), name.constData()) != 0) {
            if (errno == EEXIST)
                continue;
            return errno;
        }
        if (::rename(name.constData(), target.constData()) != 0) {
            const int err = errno;
            ::unlink(name.constData());
            return err;
        }
        return 0;
    }
    return EEXIST;
}

bool IsSideFileName(const QByteArray &name)
{
    return sideFilePid(nameOf(name)) != 0;
}

void SweepSideFiles(const QByteArray &folder)
{
    DIR *dir = ::opendir(folder.isEmpty() ? "." : folder.constData());
    if (!dir)
        return;
    const int dfd = ::dirfd(dir);
    const uid_t me = ::geteuid();
    while (const dirent *entry = ::readdir(dir)) {
        // Ours only when the name has our exact form, we own it, and the process in its name is
        // gone; a file must also be held by no one.
        const qint64 pid = sideFilePid(QByteArray(entry->d_name));
        if (pid == 0 || !processIsGone(pid))
            continue;
        struct stat st;
        if (::fstatat(dfd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_uid != me)
            continue;
        if (S_ISLNK(st.st_mode)) {
            ::unlinkat(dfd, entry->d_name, 0);
            continue;
        }
        if (!S_ISREG(st.st_mode))
            continue;
        const int fd = ::openat(dfd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat held, named;
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0
            && ::fstatat(dfd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(held, named))
            ::unlinkat(dfd, entry->d_name, 0);
        ::close(fd);
    }
    ::closedir(dir);
}

// ---------------------------------------------------------------------------------------------

namespace {

// The mode a file put over path gets: a replaced file's own, else a new file's (umask applied),
// never the side file's owner-only mode.
mode_t placedMode(const QByteArray &path)
{
    struct stat old;
    if (::stat(path.constData(), &old) == 0 && S_ISREG(old.st_mode))
        return old.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

SideFileDevice::SideFileDevice(const QString &target) : m_target(FileNameBytes::encode(target)) {}

SideFileDevice::~SideFileDevice()
{
    cancelWriting();
}

bool SideFileDevice::open(OpenMode mode)
{
    Q_UNUSED(mode);
    m_writeError.clear();
    // A FIFO or a device under the name is not replaced by a file.
    struct stat st;
    if (::stat(m_target.constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        setErrorString(RegularFile::notRegularText());
        return false;
    }
    if (const int err = m_side.create(m_target)) {
        setErrorString(qt_error_string(err));
        return false;
    }
    return QIODevice::open(ReadWrite | Unbuffered);
}

void SideFileDevice::close()
{
    cancelWriting();
}

bool SideFileDevice::commit()
{
    if (!isOpen()) {
        setErrorString(QStringLiteral("The file is not open."));
        return false;
    }
    QIODevice::close();
    if (!m_writeError.isEmpty()) {
        m_side.discard();
        setErrorString(m_writeError);
        return false;
    }
    int err = ::fchmod(m_side.handle(), placedMode(m_target)) == 0 ? 0 : errno;
    if (err == 0)
        err = m_side.place(true);
    else
        m_side.discard();
    if (err != 0) {
        setErrorString(qt_error_string(err));
        return false;
    }
    return true;
}

void SideFileDevice::cancelWriting()
{
    if (QIODevice::isOpen())
        QIODevice::close();
    m_side.discard();
}

QByteArray SideFileDevice::openPath() const
{
    return m_side.openPath();
}

qint64 SideFileDevice::size() const
{
    struct stat st {};
    return m_side.isOpen() && ::fstat(m_side.handle(), &st) == 0 ? st.st_size : 0;
}

bool SideFileDevice::seek(qint64 pos)
{
    return m_side.isOpen() && ::lseek(m_side.handle(), off_t(pos), SEEK_SET) == pos && QIODevice::seek(pos);
}

qint64 SideFileDevice::readData(char *data, qint64 maxSize)
{
    for (;;) {
        const ssize_t n = ::read(m_side.handle(), data, size_t(maxSize));
        if (n >= 0)
            return n;
        if (errno != EINTR) {
            setErrorString(qt_error_string(errno));
            return -1;
        }
    }
}

qint64 SideFileDevice::writeData(const char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(m_side.handle(), data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            setErrorString(qt_error_string(n < 0 ? errno : ENOSPC));
            if (m_writeError.isEmpty())
                m_writeError = errorString();
            return -1;
        }
        done += n;
    }
    return done;
}

bool CopyWhole(const QString &source, const QString &target, QString *error)
{
    const auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    QString why;
    const int in = RegularFile::open(FileNameBytes::encode(source), O_RDONLY, &why);
    if (in < 0)
        return fail(why);
    SideFileDevice out(target);
    if (!out.open(QIODevice::WriteOnly)) {
        ::close(in);
        return fail(out.errorString());
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), size_t(buffer.size()));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(in);
            return fail(qt_error_string(err));
        }
        if (n == 0)
            break;
        if (out.write(buffer.constData(), n) != n) {
            ::close(in);
            return fail(out.errorString());
        }
    }
    ::close(in);
    return out.commit() || fail(out.errorString());
}
