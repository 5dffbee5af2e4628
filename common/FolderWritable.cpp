#include "common/FolderWritable.h"

#include "common/klaUtils.h"

#include <QFile>
#include <QTemporaryFile>

bool IsFolderWritable(const QString &folder)
{
    static const char text[] =
        "Quillmark\r\n"
        "We created a test-file if the file-location is read-only or cannot be re-written\r\n"
        "This file will be automatically deleted.\r\n"
        "If this file is not deleted, you can delete it if present.\r\n"
        "\r\n"
        "If this file is present, \r\n"
        "- this means the drive is read-only and cannot be written to.\r\n"
        "- this means the drive may out of disk-space\r\n"
        "- this means the drive cannot be written to twice\r\n";
    const qint64 size = qint64(sizeof text) - 1;
    try {
        // A name of our own: an existing "test.txt" of the user is never overwritten or deleted.
        QTemporaryFile probe(AddTrailingBackslash(folder) + QStringLiteral("qmz-write-test-XXXXXX.txt"));
        if (!probe.open() || probe.write(text, size) != size || !probe.flush())
            return false;
        probe.close();
        QFile again(probe.fileName());
        if (!again.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        const bool ok = again.write(text, size) == size && again.flush();
        again.close();
        return ok;   // the temporary file removes itself
    } catch (...) {
        return false;
    }
}
