/*
 * Walks a folder tree on a worker thread and tests entries against the masks, then against the
 * date, size and text criteria. run starts the recursion in FindFiles, which hands matching names
 * to checkEntry; entries that pass gather in m_batch until flush emits them. Stop and pause are
 * flags polled once per directory entry, so neither interrupts a file being searched. The
 * counters, the batch and the timers are used by the worker alone and need no lock.
 */
#include "app/files/dqFileFindWorker.h"

#include "platform/files/FileNameBytes.h"
#include "platform/sql/ProgramClock.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace {
constexpr int batchMs = 50;
constexpr int statusMs = 50;

// The kernel's views (processes, devices, settings) hold no user files, and some of their "files"
// never end when read (/proc/kcore); a search of "/" walks past them, as a drive search on
// Windows never meets them.
bool isKernelFileSystem(int folderFd)
{
    struct statfs fs;
    // A folder whose file system cannot be determined is walked like an ordinary one.
    if (::fstatfs(folderFd, &fs) != 0)
        return false;
    switch (fs.f_type) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEVPTS_SUPER_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case BPF_FS_MAGIC:
        return true;
    default:
        return false;
    }
}
}

TFileSearchThread::TFileSearchThread(const FileSearchRequest &request, QObject *parent)
    : QThread(parent), m_request(request)
{
    const SearchCriteria &c = m_request.criteria;
    if (c.findText)
        m_searcher = std::make_unique<TextSearcher>(c.text, c.caseSensitive, c.wholeWords, c.unicode, c.oem);
}

TFileSearchThread::~TFileSearchThread()
{
    // The pause is lifted first, because the paused loop does not look at m_stop and wait would
    // never return.
    m_pause = false;
    stop();
    wait();
}

void TFileSearchThread::run()
{
    m_sinceFlush.start();
    m_sinceStatus.start();
    QString start = m_request.startFolder;
    if (!start.endsWith(QLatin1Char('/')))
        start += QLatin1Char('/');
    FindFiles(start, 0);
    flush(true);
}

void TFileSearchThread::FindFiles(const QString &startFolder, int counter)
{
    DIR *dir = ::opendir(FileNameBytes::encode(startFolder).constData());
    if (!dir)
        return;
    const int fd = ::dirfd(dir);
    // Only subfolders are tested: a search started in /proc lists its own entries but enters none
    // of its subfolders.
    if (counter > 0 && isKernelFileSystem(fd)) {
        ::closedir(dir);
        return;
    }
    while (const dirent *entry = ::readdir(dir)) {
        // A stop asked for while paused (Esc) takes effect once the search is resumed.
        while (m_pause)
            QThread::msleep(50);
        if (m_stop) {
            if (!m_reportedStop) {
                m_reportedStop = true;
                emit stoppedByUser();
            }
            break;
        }
        const char *raw = entry->d_name;
        if (raw[0] == '.' && (raw[1] == 0 || (raw[1] == '.' && raw[2] == 0)))
            continue;
        const QString name = FileNameBytes::decode(QByteArray(raw));
        if (m_request.scanSubFolders) {
            if (m_sinceStatus.elapsed() >= statusMs) {
                m_sinceStatus.restart();
                emit folderEntered(startFolder, iDirCount, iFileCount);
            }
            // Some file systems give no entry type, so the entry itself is asked; a link counts as
            // no folder either way.
            bool isDir = entry->d_type == DT_DIR;
            if (entry->d_type == DT_UNKNOWN) {
                struct stat st;
                isDir = ::fstatat(fd, raw, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
            }
            // With a limit of 1, subfolders of the start folder (level 1) are walked and theirs (2
            // > 1) are not; a limit of 0 stays in the start folder.
            const bool tooDeep = m_request.depthLimit >= 0 && counter + 1 > m_request.depthLimit;
            if (isDir && !tooDeep && !m_stop)
                FindFiles(startFolder + name + QLatin1Char('/'), counter + 1);
        }
        // An entry matching several masks is listed once per mask.
        for (const QString &mask : m_request.masks)
            if (MaskMatches(mask, name))
                checkEntry(fd, startFolder, QByteArray(raw), name);
        flush(false);
    }
    ::closedir(dir);
}

void TFileSearchThread::checkEntry(int folderFd, const QString &folder, const QByteArray &rawName,
                                   const QString &name)
{
    struct stat st;
    if (::fstatat(folderFd, rawName.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    FoundEntry e;
    e.name = name;
    e.path = folder;
    e.isDirectory = S_ISDIR(st.st_mode);
    e.size = st.st_size;
    // Judged by the owner's write bit alone: mode 0444 is read-only, 0644 is not.
    e.readOnly = !S_ISLNK(st.st_mode) && !(st.st_mode & S_IWUSR);
    const SearchCriteria &c = m_request.criteria;
    const qint64 msecs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    const bool dates = c.dateBetween || c.dateOlder;
    // The local time is worked out early only when a date criterion reads it, otherwise just for
    // entries that pass.
    if (dates)
        e.time = QDateTime::fromMSecsSinceEpoch(msecs);
    if (!PassesDateAndSize(c, e.time, e.size, e.isDirectory, c.dateOlder ? ProgramClock::now() : QDateTime()))
        return;
    // Only regular files are read: a link is not followed out of the tree.
    if (m_searcher && (!S_ISREG(st.st_mode) || !m_searcher->fileContains(folder + name)))
        return;
    if (!dates)
        e.time = QDateTime::fromMSecsSinceEpoch(msecs);
    m_batch.append(e);
    if (e.isDirectory)
        ++iDirCount;
    else
        ++iFileCount;
}

void TFileSearchThread::flush(bool force)
{
    // Entries wait until 50 ms have passed or 2000 have gathered; force sends whatever is left at
    // the end.
    if (m_batch.isEmpty() || (!force && m_sinceFlush.elapsed() < batchMs && m_batch.size() < 2000))
        return;
    m_sinceFlush.restart();
    // A queued connection takes its own copy of the batch, so it can be cleared at once.
    emit found(m_batch);
    m_batch.clear();
    if (force)
        emit folderEntered(QString(), iDirCount, iFileCount);
}
