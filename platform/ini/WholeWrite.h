#pragma once
#include <QByteArray>
#include <QIODevice>
#include <QString>

#include "platform/files/SideFile.h"

// Files we save are written through a side file (SideFileDevice) that replaces the target only
// when complete, on every file system, and leaves nothing behind.
inline bool OpenForWholeWrite(SideFileDevice &file)
{
    return file.open(QIODevice::WriteOnly);
}

// Writes all of bytes to the device. A file that takes only part of a write (a full disk, a file
// size limit) reports no error for that part: it is asked for the rest, so that it says why it
// stops. False when not everything was written; the device's errorString() then has the reason.
inline bool WriteWhole(QIODevice &device, const char *data, qint64 size)
{
    while (size > 0) {
        const qint64 n = device.write(data, size);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

inline bool WriteWhole(QIODevice &device, const QByteArray &bytes)
{
    return WriteWhole(device, bytes.constData(), bytes.size());
}

// Replaces the file at path by bytes. On failure the old file stays as it was and error (when
// given) has the system's reason.
inline bool SaveWhole(const QString &path, const QByteArray &bytes, QString *error = nullptr)
{
    SideFileDevice file(path);
    if (OpenForWholeWrite(file) && WriteWhole(file, bytes) && file.commit())
        return true;
    if (error)
        *error = file.errorString();
    return false;
}
