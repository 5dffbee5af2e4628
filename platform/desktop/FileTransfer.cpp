#include "platform/desktop/FileTransfer.h"

#include "platform/desktop/FileNameBytes.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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

QString nameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Renames without replacing: EEXIST when the target is there. File systems without
// RENAME_NOREPLACE get a hard link plus unlink, which is just as exclusive.
int renameNoReplace(const char *from, const char *to)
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

int renameStep(const QByteArray &from, const QByteArray &to, bool replace)
{
    if (g_renameHook)
        return g_renameHook(from.constData(), to.constData());
    return replace ? ::rename(from.constData(), to.constData())
                   : renameNoReplace(from.constData(), to.constData());
}

void syncFolder(const QString &folder)
{
    const int fd = ::open(enc(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The temporary name beside target: hidden, so a file browser does not show a half file.
QByteArray tempTemplate(const QString &target)
{
    return enc(folderOf(target) + QStringLiteral("/.") + nameOf(target) + QStringLiteral(".part-XXXXXX"));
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

// Copies the bytes of in to out from their current offsets; the kernel's copy where it can.
Outcome copyBytes(int in, int out, qint64 total, const Progress &progress)
{
    constexpr size_t chunk = 8 << 20;
    qint64 done = 0;
    bool kernelCopy = true;
    std::vector<char> buffer;
    for (;;) {
        ssize_t n = -1;
        if (kernelCopy) {
            n = ::copy_file_range(in, nullptr, out, nullptr, chunk, 0);
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP
                          || errno == EPERM)) {
                kernelCopy = false;
                continue;
            }
        } else {
            if (buffer.empty())
                buffer.resize(1 << 20);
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
        // Start writing this piece out now, so the flush before the rename has little left to do.
        ::sync_file_range(out, done, n, SYNC_FILE_RANGE_WRITE);
        done += n;
        if (progress && !progress(done, total))
            return {Result::Cancelled, {}};
    }
}

// Writes a copy of source to a new temporary file beside target; tempPath receives its name.
Outcome copyToTemp(const QString &source, const QString &target, const Progress &progress,
                   QByteArray &tempPath)
{
    struct stat st;
    const QByteArray src = enc(source);
    if (::lstat(src.constData(), &st) != 0)
        return failed(errno);

    if (S_ISLNK(st.st_mode)) {
        std::vector<char> link(size_t(st.st_size) + 1);
        const ssize_t len = ::readlink(src.constData(), link.data(), link.size());
        if (len < 0)
            return failed(errno);
        link[size_t(len)] = 0;
        for (int attempt = 0; attempt < 100; ++attempt) {
            QByteArray name = tempTemplate(target);
            name.chop(6);
            name += QByteArray::number(quint64(::getpid()) * 1000 + quint64(attempt));
            if (::symlink(link.data(), name.constData()) == 0) {
                tempPath = name;
                return {};
            }
            if (errno != EEXIST)
                return failed(errno);
        }
        return failed(EEXIST);
    }
    if (!S_ISREG(st.st_mode))
        return failed(QStringLiteral("not a regular file"));

    const int in = ::open(src.constData(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return failed(errno);
    QByteArray name = tempTemplate(target);
    const int out = ::mkostemp(name.data(), O_CLOEXEC);
    if (out < 0) {
        const int err = errno;
        ::close(in);
        return failed(err);
    }
    Outcome outcome = copyBytes(in, out, st.st_size, progress);
    ::close(in);
    if (outcome.ok()) {
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::fchmod(out, st.st_mode & 07777);
        ::futimens(out, times);
        if (::fsync(out) != 0)
            outcome = failed(errno);
    }
    if (::close(out) != 0 && outcome.ok())
        outcome = failed(errno);
    if (!outcome.ok()) {
        ::unlink(name.constData());
        return outcome;
    }
    tempPath = name;
    return {};
}

bool sameContent(const QString &a, const QByteArray &b)
{
    struct stat sa, sb;
    if (::lstat(enc(a).constData(), &sa) != 0 || ::lstat(b.constData(), &sb) != 0)
        return false;
    if ((sa.st_mode & S_IFMT) != (sb.st_mode & S_IFMT))
        return false;
    if (S_ISLNK(sa.st_mode)) {
        char la[4096], lb[4096];
        const ssize_t na = ::readlink(enc(a).constData(), la, sizeof la);
        const ssize_t nb = ::readlink(b.constData(), lb, sizeof lb);
        return na >= 0 && na == nb && std::memcmp(la, lb, size_t(na)) == 0;
    }
    if (sa.st_size != sb.st_size)
        return false;
    // Opened by the bytes of the names (QFile would encode them its own way); each handle is
    // closed by its QFile.
    QFile fa, fb;
    const bool openA = fa.open(::open(enc(a).constData(), O_RDONLY | O_CLOEXEC), QIODevice::ReadOnly,
                               QFileDevice::AutoCloseHandle);
    const bool openB = fb.open(::open(b.constData(), O_RDONLY | O_CLOEXEC), QIODevice::ReadOnly,
                               QFileDevice::AutoCloseHandle);
    if (!openA || !openB)
        return false;
    while (!fa.atEnd()) {
        const QByteArray pa = fa.read(1 << 20);
        if (pa != fb.read(1 << 20))
            return false;
    }
    return true;
}

Outcome commit(const QByteArray &temp, const QString &target, bool replace)
{
    const QByteArray to = enc(target);
    if ((replace ? ::rename(temp.constData(), to.constData())
                 : renameNoReplace(temp.constData(), to.constData())) != 0) {
        const int err = errno;
        ::unlink(temp.constData());
        return err == EEXIST ? Outcome{Result::Exists, {}} : failed(err);
    }
    syncFolder(folderOf(target));
    return {};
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

Outcome copyFile(const QString &source, const QString &target, bool replace, const Progress &progress)
{
    QByteArray temp;
    const Outcome copied = copyToTemp(source, target, progress, temp);
    if (!copied.ok())
        return copied;
    return commit(temp, target, replace);
}

Outcome moveFile(const QString &source, const QString &target, bool replace, const Progress &progress)
{
    if (!entryExists(source))
        return failed(ENOENT);
    if (renameStep(enc(source), enc(target), replace) == 0)
        return {};
    if (errno == EEXIST)
        return {Result::Exists, {}};
    if (errno != EXDEV)
        return failed(errno);

    QByteArray temp;
    const Outcome copied = copyToTemp(source, target, progress, temp);
    if (!copied.ok())
        return copied;
    if (!sameContent(source, temp)) {
        ::unlink(temp.constData());
        return failed(QStringLiteral("the copy differs from the original"));
    }
    const Outcome placed = commit(temp, target, replace);
    if (!placed.ok())
        return placed;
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

} // namespace FileTransfer
