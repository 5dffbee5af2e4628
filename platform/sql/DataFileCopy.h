#pragma once
#include <QString>

// File-level operations on a data file that is not open in this program.

// True when another connection (this program's or another's) holds the file: an exclusive lock
// cannot be taken at once.
bool isDataFileInUse(const QString &path);

// Copies the data file source to target while holding a lock that keeps writers out, through a
// temporary file next to target that replaces target only when the copy is complete. A hot
// journal left by a crash is rolled back first, so the copy is consistent. On failure target is
// untouched and error (when given) says why.
bool copyDataFile(const QString &source, const QString &target, QString *error = nullptr);
