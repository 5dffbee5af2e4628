/*
 * Lists or removes folder trees for tests, and caps file size process-wide until the guard puts
 * limit and signal handler back.
 */
#include "tests/support/FileFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <csignal>
#include <cstdio>
#include <ftw.h>

QStringList FileTree(const QString &dir)
{
    QStringList list;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        list << QDir(dir).relativeFilePath(it.next());
    list.sort();
    return list;
}

void RemoveTree(const QString &dir)
{
    ::nftw(QFile::encodeName(dir).constData(),
           [](const char *path, const struct stat *, int, struct FTW *) {
               // FTW_DEPTH hands over a folder after its contents, so it is empty by the time it
               // is removed.
               std::remove(path);
               return 0;   // go on with the rest
           },
           64, FTW_DEPTH | FTW_PHYS);
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_old);
    rlimit lower = m_old;
    // Only the soft limit drops; the unchanged hard limit lets the destructor raise it again.
    lower.rlim_cur = bytes;
    m_ok = setrlimit(RLIMIT_FSIZE, &lower) == 0;
}

FileSizeLimit::~FileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
}
