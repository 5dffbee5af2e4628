#pragma once
#include <QByteArray>
#include <QIODevice>

// Writes all of bytes to the device. A file that takes only part of a write (a full disk, a file
// size limit) reports no error for that part: it is asked for the rest, so that it says why it
// stops. False when not everything was written; the device's errorString() then has the reason.
inline bool WriteWhole(QIODevice &device, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = device.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}
