#include "platform/files/RegularFile.h"
#include "platform/files/FileNameBytes.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

QString notRegularText()
{
    return QStringLiteral("It is not a regular file.");
}

int open(const QByteArray &path, int flags, QString *why)
{
    // Without O_NONBLOCK, opening a FIFO waits for its other end; with it, the open returns at
    // once (ENXIO for a FIFO opened to write that has no reader).
    const int fd = ::open(path.constData(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0) {
        const int err = errno;
        if (why)
            *why = err == ENXIO && ::stat(path.constData(), &st) == 0 && !S_ISREG(st.st_mode) ? notRegularText()
                                                                                              : qt_error_string(err);
        errno = err;
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        if (why)
            *why = notRegularText();
        errno = err;
        return -1;
    }
    // A regular file never blocks; the flag is cleared so that locks and writes behave as usual.
    if (!(flags & O_NONBLOCK))
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

bool openForReading(QFile &file, const QString &path, QString *why)
{
    const int fd = open(FileNameBytes::encode(path), O_RDONLY, why);
    if (fd < 0)
        return false;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        if (why)
            *why = file.errorString();
        return false;
    }
    return true;
}

bool isOtherThanRegular(const QString &path)
{
    struct stat st;
    return !path.isEmpty() && ::stat(FileNameBytes::encode(path).constData(), &st) == 0 && !S_ISREG(st.st_mode);
}

} // namespace RegularFile
