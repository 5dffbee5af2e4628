#pragma once
#include <QFile>
#include <QString>

// Opening a file the user named. A FIFO, a device or a socket under that name would block the
// open or the first read (a FIFO waits for a writer): what is not a regular file is refused at
// once with a message, and the file is opened without waiting for anyone.
namespace RegularFile {

// The refusal's words.
QString notRegularText();

// Opens the existing file path (its bytes) with flags (O_RDONLY, O_RDWR, ...; O_CLOEXEC is added).
// Returns the handle, or -1 with why set: the system's reason, or notRegularText().
int open(const QByteArray &path, int flags, QString *why = nullptr);
// The same into file, read-only; false with why set.
bool openForReading(QFile &file, const QString &path, QString *why = nullptr);
// True when something other than a regular file (a link's target counts) is at path; a missing
// path is not.
bool isOtherThanRegular(const QString &path);

} // namespace RegularFile
