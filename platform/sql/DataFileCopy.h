#pragma once
#include <QString>

#include <memory>

// File-level operations on a data file that is not open in this program.

// True when another connection (this program's or another's) holds the file: an exclusive lock
// cannot be taken at once.
bool isDataFileInUse(const QString &path);

// Copies the data file source to target while holding a lock that keeps writers out, through a
// temporary file next to target that replaces target only when the copy is complete. A hot
// journal left by a crash is rolled back first, so the copy is consistent. On failure target is
// untouched and error (when given) says why.
bool copyDataFile(const QString &source, const QString &target, QString *error = nullptr);

// Keeps writers out of a data file that is not open in this program while its bytes are read
// (a backup), after rolling back a hot journal left by a crash, so the file alone is consistent.
class DataFileReadLock
{
public:
    explicit DataFileReadLock(const QString &path);
    ~DataFileReadLock();
    DataFileReadLock(const DataFileReadLock &) = delete;
    DataFileReadLock &operator=(const DataFileReadLock &) = delete;

    // False when the file could not be opened, read or locked (error() says why).
    bool isLocked() const { return m_locked; }
    QString error() const { return m_error; }

private:
    struct Probe;
    std::unique_ptr<Probe> m_probe;
    bool m_locked = false;
    QString m_error;
};
