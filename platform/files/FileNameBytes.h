#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

// File names on Linux are bytes, not text. These turn them into QString and back without loss:
// valid UTF-8 is decoded as such; every byte that is not part of valid UTF-8 becomes a lone
// surrogate U+DC80..U+DCFF, which encode() turns back into that byte. Every system call on a path
// that came from decode() must use encode(), never QFile::encodeName (which would change it).
namespace FileNameBytes {

QByteArray encode(const QString &path);
QString decode(const QByteArray &bytes);

// The name as a person reads it: each byte that is not text shows as U+FFFD.
QString readable(const QString &path);
// True when the name holds bytes that are not text.
bool hasRawBytes(const QString &path);

// True when something is at path (links followed), found by its real bytes.
bool exists(const QString &path);
// True when a regular file is at path (links followed).
bool isFile(const QString &path);
// True when a folder is at path (links followed).
bool isDir(const QString &path);

// The real name of an absolute path that came through a readable form (a file dialog shows each
// byte that is not text as U+FFFD): every such part that does not exist is matched to the one
// name in its folder that reads the same. Anything else comes back as it is.
QString resolve(const QString &path);

// The names in a folder, except "." and "..", as the file system returns them.
QStringList entryNames(const QString &folder);

} // namespace FileNameBytes
