/*
 * Tests a folder by writing and syncing a small probe file in it, and reports any failed step as
 * not writable.
 */
#include "common/FolderWritable.h"

#include "common/klaUtils.h"

#include "platform/files/SideFile.h"
#include "platform/files/FileNameBytes.h"

#include <unistd.h>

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
    // Leaves out the terminating zero of the array, so just the text is written.
    const qint64 size = qint64(sizeof text) - 1;
    // A side file that is never placed: gone with the probe, or with the process if it is killed.
    SideFile probe;
    if (probe.create(FileNameBytes::encode(AddTrailingBackslash(folder) + QStringLiteral("qmz-write-test.txt"))) != 0)
        return false;
    for (int pass = 0; pass < 2; ++pass) {
        // Both passes write at offset 0, so the second overwrites the first. fdatasync brings out
        // errors that a cached write would hide, and a short write counts as a failure.
        if (::pwrite(probe.handle(), text, size_t(size), 0) != size || ::fdatasync(probe.handle()) != 0)
            return false;
    }
    return true;
}
