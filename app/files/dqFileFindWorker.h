#pragma once
#include "app/files/dqFileFindRules.h"

#include <QElapsedTimer>
#include <QList>
#include <QThread>
#include <atomic>
#include <memory>

// What one search looks for.
struct FileSearchRequest
{
    QString startFolder;
    QStringList masks;          // as SplitSearchMasks gives them
    bool scanSubFolders = true;
    int depthLimit = -1;        // deepest level walked below the start folder; -1: no limit
    SearchCriteria criteria;
};

// Walks a folder tree on its own thread and reports what it finds in batches, so the finder's
// window stays responsive. Links are listed but never followed.
class TFileSearchThread : public QThread
{
    Q_OBJECT
public:
    explicit TFileSearchThread(const FileSearchRequest &request, QObject *parent = nullptr);
    ~TFileSearchThread() override;

    void stop() { m_stop = true; }
    void setPaused(bool paused) { m_pause = paused; }

signals:
    // On the worker; connections to main-thread objects are queued.
    void found(const QList<FoundEntry> &entries);
    void folderEntered(const QString &folder, int dirCount, int fileCount);
    void stoppedByUser();

protected:
    void run() override;

private:
    void FindFiles(const QString &startFolder, int counter);
    void checkEntry(int folderFd, const QString &folder, const QByteArray &rawName, const QString &name);
    void flush(bool force);

    const FileSearchRequest m_request;
    std::unique_ptr<TextSearcher> m_searcher;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_pause{false};
    bool m_reportedStop = false;
    int iDirCount = 0;
    int iFileCount = 0;
    QList<FoundEntry> m_batch;
    QElapsedTimer m_sinceFlush;
    QElapsedTimer m_sinceStatus;
};
