#pragma once
#include "app/files/dqFileOperationList.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>
#include <QStringList>
#include <QThread>
#include "platform/desktop/FileTransfer.h"

#include <atomic>
#include <memory>

class QLabel;
class QProgressBar;
class QWidget;

// The worker that copies, moves or deletes the entries of an operation list. The object itself
// lives on the main thread: every control update, every question and the closing of the window
// run there, so the window shown (progress dialog or background window) can be swapped or
// detached at any time. Frees itself when the work ends.
class TCopyFilesThread : public QThread
{
    Q_OBJECT
public:
    TCopyFilesThread(const QString &oper, const QStringList &list, int readOnlyMode,
                     qint64 totalBytes, qint64 totalFileCount, QObject *parent = nullptr);
    ~TCopyFilesThread() override;

    // The window that shows the progress and is closed at the end, with its controls (any may be
    // null). Main thread only; null detaches.
    void attach(QWidget *form, QProgressBar *fullProgress, QProgressBar *fileProgress,
                QLabel *copyPercent, QLabel *fromFile, QLabel *toFile);

    bool isAttachedTo(const QWidget *form) const { return form && frmFileProgress == form; }

    void SetCancel() { bCancel = true; }
    void SetBackground() { bBackground = true; }


signals:
    // Emitted on the main thread after each progress update reached the controls (for the
    // background window and for tests).
    void progressShown(int filePercent, int fullPercent);

protected:
    void run() override;

private:
    void CopyItems();
    void CopyFolder(const QString &source, const QString &target);
    void CopyOneFile(const QString &source, const QString &target, bool newFolder = false);
    void placeCopies();
    void reportCopies(const QList<FileTransfer::CopyBatch::Placed> &placed);
    void MoveItems();
    bool MoveFolder(const QString &source, const QString &target);
    bool MoveOneFile(const QString &source, const QString &target);
    void DeleteItems();
    void DeleteFolderTree(const QString &folder, QStringList &folders);
    void DeleteOneFile(const QString &path);

    int AskUser(const QString &title, const QString &text, unsigned buttons, int defaultButton);
    bool ProgressRoutine(qint64 done, qint64 total);
    void UpdateFormLabels(const QString &from, const QString &to);
    void UpdateFormTh(int filePercent, int fullPercent, const QString &fileName);
    void postShown();
    void applyShown();
    void UpdateDeleteProgress(int fullPercent);
    void UpdateClose();
    void showFailures();

    bool archiveTarget() const;
    void fail(const QString &what, const QString &path, const QString &why);
    void applyReadOnlyMode(const QString &target);
    bool copyUnderFreeName(const QString &source, QString &target);
    bool moveUnderFreeName(const QString &source, QString &target);

    // Shared state; the main thread sets the two flags.
    std::atomic<bool> bCancel{false};
    std::atomic<bool> bBackground{false};

    // The worker's own.
    const QString sOper;
    const QList<FileOperationLine> m_lines;
    const int faAttr;
    const qint64 iTotalBytesFiles;
    const qint64 iTotalFileCount;
    qint64 iTotalBytesTransferred = 0;
    QString m_currentSource;
    int m_lastFilePercent = -1;
    int m_lastFullPercent = -1;
    QStringList m_failures;
    bool m_keptSome = false;   // the user chose to keep a read-only file
    // New copies waiting for one flush of their data before they take their names.
    std::unique_ptr<FileTransfer::CopyBatch> m_copies;

    // What the window is to show next. The worker writes it and posts one call to the main
    // thread while none is waiting; that call shows the latest state, at most every
    // kShowEveryMs, so a run of small files costs a wake-up per screen update, not two per file.
    struct Shown
    {
        QString from, to, fileName;
        int filePercent = 0, fullPercent = 0;
        bool labels = false, percents = false;
    };
    static constexpr int kShowEveryMs = 40;
    QMutex m_shownLock;
    Shown m_shown;
    bool m_showPosted = false;
    QElapsedTimer m_lastShown;   // main thread only

    // Main thread only.
    QPointer<QWidget> frmFileProgress;
    QPointer<QProgressBar> pbFullProgress, pbFileProgress;
    QPointer<QLabel> lblCopyPercent, lblFromFile, lblToFile;
};
