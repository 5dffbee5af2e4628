#pragma once
#include <QStringList>

#include <sys/resource.h>

// Every path below dir (files and folders, hidden ones too), relative, sorted: what a folder holds
// after an operation, to show nothing was left behind.
QStringList FileTree(const QString &dir);

// Removes dir and everything below it by the bytes of the names, so names that are not UTF-8
// (which QDir cannot name) go too. Links are removed, never followed.
void RemoveTree(const QString &dir);

// Lowers the largest file this process may write for its lifetime, as a full disk would stop it.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;
    bool ok() const { return m_ok; }

private:
    rlimit m_old;
    void (*m_oldHandler)(int);
    bool m_ok = false;
};
