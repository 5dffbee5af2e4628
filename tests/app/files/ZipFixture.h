/*
 * Builds zip archives in memory from a list of entries and reads and writes raw files. RawZip
 * writes each entry's local header and data, gathers the matching central directory alongside, and
 * appends that with the end record. Entries can carry a false size, checksum or flag, which is
 * written as given.
 */
#pragma once
// Zip archives made byte by byte, so tests can build the hostile ones no zip tool writes.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtEndian>

#include "platform/files/FileNameBytes.h"

#include <fcntl.h>
#include <unistd.h>

// The defaults describe a plain stored entry, so a test sets only what it wants to be odd. Setting
// flags replaces the UTF-8 bit too, unless it is given again.
struct RawZipEntry
{
    QByteArray name;
    QByteArray data;
    bool deflate = false;
    quint16 flags = 0x0800;          // bit 11: the name is UTF-8; bit 0: encrypted
    quint32 externalAttributes = 0;  // high 16 bits: Unix mode
    qint64 declaredSize = -1;        // -1: the real size
    bool badCrc = false;
};

inline quint32 RawZipCrc32(const QByteArray &data)
{
    quint32 crc = 0xFFFFFFFFu;
    for (const char ch : data) {
        crc ^= quint8(ch);
        // The mask is all ones when the low bit is set and zero otherwise, so the polynomial is
        // mixed in only for a 1 bit: 5 becomes 2 ^ 0xEDB88320, while 4 just becomes 2.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

inline QByteArray RawZip(const QList<RawZipEntry> &entries)
{
    QByteArray out, central;
    // Zip numbers are little-endian: 0x0314 goes out as 14 03, whatever the machine.
    auto u16 = [](QByteArray &b, quint16 v) { b.append(char(v & 0xFF)).append(char(v >> 8)); };
    auto u32 = [&](QByteArray &b, quint32 v) { u16(b, quint16(v & 0xFFFF)); u16(b, quint16(v >> 16)); };
    for (const RawZipEntry &e : entries) {
        QByteArray stored = e.data;
        if (e.deflate) {
            // qCompress: 4 bytes of size, 2 of zlib header, the raw stream, 4 of checksum.
            const QByteArray z = qCompress(e.data, 6);
            // Drops 6 bytes in front and 4 behind, 10 in all, since zip wants the bare deflate
            // stream.
            stored = z.mid(6, z.size() - 10);
        }
        // Taken over the uncompressed data, as zip requires. XOR with a nonzero constant always
        // gives a different, wrong value.
        const quint32 crc = RawZipCrc32(e.data) ^ (e.badCrc ? 0x5A5A5A5Au : 0u);
        // Only the uncompressed size can be false; the compressed size below stays real, so the
        // entries can still be walked.
        const quint32 size = quint32(e.declaredSize >= 0 ? e.declaredSize : e.data.size());
        // Must be taken before the local header is appended, since the central record points to
        // its start.
        const quint32 offset = quint32(out.size());
        // These 26 bytes are the same in both headers, so a false value appears in both places.
        auto common = [&](QByteArray &b) {
            u16(b, 20);
            u16(b, e.flags);
            u16(b, e.deflate ? 8 : 0);
            u16(b, 0x6000);   // 12:00
            u16(b, 0x5A8D);   // 2025-04-13
            u32(b, crc);
            u32(b, quint32(stored.size()));
            u32(b, size);
            u16(b, quint16(e.name.size()));
            u16(b, 0);
        };
        u32(out, 0x04034b50);
        common(out);
        out += e.name;
        out += stored;

        u32(central, 0x02014b50);
        u16(central, 0x0314);   // made by Unix, version 2.0
        common(central);
        u16(central, 0);
        u16(central, 0);
        u16(central, 0);
        u32(central, e.externalAttributes);
        u32(central, offset);
        central += e.name;
    }
    // Taken before the directory is appended, as the end record needs its start.
    const quint32 centralOffset = quint32(out.size());
    out += central;
    u32(out, 0x06054b50);
    u16(out, 0);
    u16(out, 0);
    u16(out, quint16(entries.size()));
    u16(out, quint16(entries.size()));
    u32(out, quint32(central.size()));
    u32(out, centralOffset);
    u16(out, 0);
    return out;
}

// By the real bytes of the name (FileNameBytes), so names that are not UTF-8 work too.
inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    const int fd = ::open(FileNameBytes::encode(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    // A short write counts as failure; it is not continued.
    const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
    // close() stands first so the descriptor is released even when the write failed.
    return ::close(fd) == 0 && ok;
}

inline QByteArray ReadBytes(const QString &path)
{
    const int fd = ::open(FileNameBytes::encode(path).constData(), O_RDONLY | O_CLOEXEC);
    // A file that cannot be opened gives the same empty result as an empty file.
    if (fd < 0)
        return {};
    QByteArray all;
    char buffer[65536];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        all.append(buffer, n);
    ::close(fd);
    return all;
}
