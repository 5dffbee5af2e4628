/*
 * Carries out a list of copies, moves or deletions on its own thread and keeps a window informed.
 * run picks one loop, which goes through m_lines, descends into folders and ends in a method for a
 * single file; bCancel is polled between entries and in ProgressRoutine. Widgets are touched only
 * on the main thread, through posted calls, while AskUser blocks the worker until the user
 * answers. Problems are collected by fail and shown once the thread has finished, after which the
 * object deletes itself. Copies to a new name go through m_copies, whose results can arrive later
 * through reportCopies.
 */
#include "app/files/dqFileProgressThread.h"

#include "common/klaCoreMsgDX.h"
#include "common/klaUtils.h"
#include "platform/files/FileNameBytes.h"
#include "platform/desktop/FileTransfer.h"

#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QWidget>

#include <cerrno>
#include <utility>

namespace {

QString folderOf(const QString &path)
{
    return path.left(path.lastIndexOf(QLatin1Char('/')) + 1);
}

QString nameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

int percent(qint64 part, qint64 whole)
{
    // An empty whole gives 0 rather than a division by zero. The result is cut, not rounded: 199
    // of 200 gives 99.
    return whole <= 0 ? 0 : int(part * 100 / whole);
}

QString pastTense(const QString &oper)
{
    if (oper == QLatin1String("Move"))
        return QStringLiteral("moved");
    if (oper == QLatin1String("Delete"))
        return QStringLiteral("deleted");
    return QStringLiteral("copied");
}

} // namespace

TCopyFilesThread::TCopyFilesThread(const QString &oper, const QStringList &list, int readOnlyMode,
                                   qint64 totalBytes, qint64 totalFileCount, QObject *parent)
    : QThread(parent), sOper(oper), m_lines(ParseOperationList(list)), faAttr(readOnlyMode),
      iTotalBytesFiles(totalBytes), iTotalFileCount(totalFileCount), m_copies(new FileTransfer::CopyBatch)
{
    // This object lives on the main thread, so the handler runs there once the work has ended.
    connect(this, &QThread::finished, this, [this] {
        // The window is closed before the failure message opens, and deletion comes last because
        // showFailures still reads m_failures. deleteLater means the object must be created with
        // new.
        UpdateClose();
        showFailures();
        deleteLater();
    });
}

TCopyFilesThread::~TCopyFilesThread()
{
    // A running thread must not lose its members; destroying it early blocks here until the work
    // has ended.
    wait();
}

void TCopyFilesThread::attach(QWidget *form, QProgressBar *fullProgress, QProgressBar *fileProgress,
                              QLabel *copyPercent, QLabel *fromFile, QLabel *toFile)
{
    // To be called on the main thread, where the posted updates read these pointers. Null stands
    // for a widget the window does not have, and all null means no window is informed.
    frmFileProgress = form;
    pbFullProgress = fullProgress;
    pbFileProgress = fileProgress;
    lblCopyPercent = copyPercent;
    lblFromFile = fromFile;
    lblToFile = toFile;
}

void TCopyFilesThread::run()
{
    if (sOper == QLatin1String("Copy"))
        CopyItems();
    else if (sOper == QLatin1String("Move"))
        MoveItems();
    else if (sOper == QLatin1String("Delete"))
        DeleteItems();
}

// ---------------------------------------------------------------------------------------------
// Copy

bool TCopyFilesThread::archiveTarget() const
{
    // Only the first target is looked at, and it decides for the whole list; an empty list is no
    // archive.
    return !m_lines.isEmpty() && IsArchiveTarget(m_lines.first().target);
}

void TCopyFilesThread::CopyItems()
{
    if (archiveTarget()) {
        // Files are not written into archives.
        fail(QStringLiteral("Not written into an archive:"), m_lines.first().target, {});
        return;
    }
    // A single file goes to exactly its target, so it can get a new name. With several lines each
    // file keeps its own: source /a/x.txt and target /b/y.txt give /b/x.txt.
    for (const FileOperationLine &line : m_lines) {
        if (FileTransfer::isDirectory(line.source))
            CopyFolder(line.source, line.target);
        else if (m_lines.size() == 1)
            CopyOneFile(line.source, line.target);
        else
            CopyOneFile(line.source, folderOf(line.target) + nameOf(line.source));
        if (bCancel)
            break;
    }
    // What was copied before a cancel keeps its copy.
    placeCopies();
}

// Called at the end of CopyItems and before each question; a copy still waiting in m_copies has no
// final name until then.
void TCopyFilesThread::placeCopies()
{
    reportCopies(m_copies->place());
}

void TCopyFilesThread::reportCopies(const QList<FileTransfer::CopyBatch::Placed> &placed)
{
    // Results can belong to earlier files than the one being copied, so each message takes its
    // paths from the result and not from m_currentSource. The read-only mode is set only on
    // targets that were really placed.
    for (const FileTransfer::CopyBatch::Placed &p : placed) {
        if (p.outcome.result == FileTransfer::Result::Exists)
            fail(QStringLiteral("Not copied, the target appeared meanwhile:"), p.target, {});
        else if (!p.outcome.ok())
            fail(QStringLiteral("Could not copy"), p.source, p.outcome.error);
        else
            applyReadOnlyMode(p.target);
    }
}

void TCopyFilesThread::CopyFolder(const QString &source, const QString &target)
{
    const QString s = AddTrailingBackslash(source);
    const QString t = AddTrailingBackslash(target);
    // Without this test the walk could meet the folders it is creating and copy them into
    // themselves again. Each level of the recursion repeats it, so a link leading back is caught
    // as well.
    if (IsSameOrBelow(s, t)) {
        AskUser(QStringLiteral("You cannot copy directory to its own subdirectory!"), QString(), mbOK, mrOk);
        return;
    }
    bool newFolder = false;
    // An existing target folder is merged into, and files already there then go through the
    // questions in CopyOneFile; newFolder stays false for them.
    if (!FileTransfer::isDirectory(t)) {
        const FileTransfer::Outcome made = FileTransfer::makeFolder(t);
        if (!made.ok()) {
            fail(QStringLiteral("Could not create"), t, made.error);
            return;
        }
        newFolder = true;
    }
    for (const FileTransfer::FolderEntry &entry : FileTransfer::folderEntries(s)) {
        if (bCancel)
            return;
        if (entry.isDirectory)
            CopyFolder(s + entry.name, t + entry.name);
        else
            CopyOneFile(s + entry.name, t + entry.name, newFolder);
    }
}

// newFolder: target's folder was made by this copy, so nothing is in the way but what appears
// meanwhile (which the copy never replaces).
void TCopyFilesThread::CopyOneFile(const QString &source, const QString &target, bool newFolder)
{
    if (!bBackground)
        UpdateFormLabels(source, target);
    // ProgressRoutine takes the file name from here, as it gets only byte counts.
    m_currentSource = source;
    QString t = target;
    auto progress = [this](qint64 done, qint64 total) { return ProgressRoutine(done, total); };

    if (newFolder || !FileTransfer::entryExists(t)) {
        // The copy takes its name (and its read-only mode) with its batch.
        QList<FileTransfer::CopyBatch::Placed> placed;
        qint64 bytes = 0;
        const FileTransfer::Outcome o = m_copies->add(source, t, progress, placed, &bytes);
        if (o.result == FileTransfer::Result::Cancelled)
            return;
        if (!o.ok()) {
            fail(QStringLiteral("Could not copy"), source, o.error);
            // A failed file still counts with its full size, so the overall percentage goes on as
            // planned.
            bytes = FileTransfer::entrySize(source);
        }
        reportCopies(placed);
        iTotalBytesTransferred += bytes;
        return;
    }
    // A folder is never replaced by a file: no question that could only end in a failure.
    if (FileTransfer::isDirectory(t)) {
        fail(QStringLiteral("Could not copy"), source, qt_error_string(EISDIR));
        return;
    }
    // In the source's own folder the target is the source or a file beside it, so a new name is
    // offered instead of overwriting.
    if (folderOf(t) != folderOf(source)) {
        const int answer = AskUser(QStringLiteral("Copy file ") + t,
                                   QStringLiteral("Do you want overwrite ") + t + QStringLiteral(" file?"),
                                   mbYes | mbNo, mrYes);
        if (answer == mrYes) {
            const FileTransfer::Outcome o = FileTransfer::copyFile(source, t, true, progress);
            if (o.result == FileTransfer::Result::Cancelled)
                return;
            if (!o.ok())
                fail(QStringLiteral("Could not copy"), source, o.error);
        } else if (answer != mrNo) {
            // The question was left without Yes or No: this file is neither copied nor counted,
            // but the next ones go on.
            return;
        }
    } else {
        const int answer = AskUser(QStringLiteral("Copy file ") + t,
                                   QStringLiteral("Do you want create a copy of ") + t + QStringLiteral(" file?"),
                                   mbYes | mbNo, mrYes);
        if (answer == mrYes) {
            if (!copyUnderFreeName(source, t))
                return;
        } else if (answer != mrNo) {
            return;
        }
    }
    // Reached after a Yes and after a No, so a declined file counts as done in the overall
    // percentage.
    iTotalBytesTransferred += FileTransfer::entrySize(source);
    // After a No the existing target gets the mode all the same.
    applyReadOnlyMode(t);
}

// Tries (copy), (copy1), (copy2) and so on until a name is free, and on success hands that name
// back in target, so that the caller sets the read-only mode on the new file. False, after a
// cancel or a failure, leaves target as it was.
bool TCopyFilesThread::copyUnderFreeName(const QString &source, QString &target)
{
    auto progress = [this](qint64 done, qint64 total) { return ProgressRoutine(done, total); };
    for (int n = 0; n < 100000; ++n) {
        const QString candidate = CopyCandidateName(target, n);
        if (FileTransfer::entryExists(candidate))
            continue;
        const FileTransfer::Outcome o = FileTransfer::copyFile(source, candidate, false, progress);
        if (o.result == FileTransfer::Result::Exists)
            continue;   // taken between the test and the rename
        if (o.result == FileTransfer::Result::Cancelled)
            return false;
        if (!o.ok()) {
            fail(QStringLiteral("Could not copy"), source, o.error);
            return false;
        }
        target = candidate;
        return true;
    }
    fail(QStringLiteral("No free name for a copy of"), source, {});
    return false;
}

// ---------------------------------------------------------------------------------------------
// Move

void TCopyFilesThread::MoveItems()
{
    if (archiveTarget()) {
        fail(QStringLiteral("Not written into an archive:"), m_lines.first().target, {});
        return;
    }
    for (const FileOperationLine &line : m_lines) {
        if (FileTransfer::isDirectory(line.source)) {
            if (MoveFolder(line.source, line.target))
                FileTransfer::removeFolder(line.source);   // stays when something was kept
        } else if (m_lines.size() == 1) {
            MoveOneFile(line.source, line.target);
        } else {
            MoveOneFile(line.source, folderOf(line.target) + nameOf(line.source));
        }
        if (bCancel)
            break;
    }
}

bool TCopyFilesThread::MoveFolder(const QString &source, const QString &target)
{
    const QString s = AddTrailingBackslash(source);
    const QString t = AddTrailingBackslash(target);
    // Moving a folder below itself would make the walk meet its own target.
    if (IsSameOrBelow(s, t)) {
        AskUser(QStringLiteral("You cannot move to its own subdirectory."), QString(), mbOK, mrOk);
        return false;
    }
    if (!FileTransfer::isDirectory(t)) {
        const FileTransfer::Outcome made = FileTransfer::makeFolder(t);
        if (!made.ok()) {
            fail(QStringLiteral("Could not create"), t, made.error);
            return false;
        }
    }
    bool result = true;
    for (const QString &name : FileNameBytes::entryNames(s)) {
        if (bCancel)
            break;
        if (FileTransfer::isDirectory(s + name)) {
            result = MoveFolder(s + name, t + name);
            // The emptied folder goes too, so the source tree does not stay behind.
            if (result)
                FileTransfer::removeFolder(s + name);
        } else {
            MoveOneFile(s + name, t + name);
            result = true;
        }
    }
    return result;
}

bool TCopyFilesThread::MoveOneFile(const QString &source, const QString &target)
{
    if (!bBackground)
        UpdateFormLabels(source, target);
    m_currentSource = source;
    QString t = target;
    auto progress = [this](qint64 done, qint64 total) { return ProgressRoutine(done, total); };
    // Cancelling is not recorded as a failure, since the user asked for it; every other
    // unsuccessful result is.
    auto move = [&](const QString &to, bool replace) {
        const FileTransfer::Outcome o = FileTransfer::moveFile(source, to, replace, progress);
        if (o.result == FileTransfer::Result::Exists)
            fail(QStringLiteral("Not moved, the target appeared meanwhile:"), to, {});
        else if (o.result != FileTransfer::Result::Cancelled && !o.ok())
            fail(QStringLiteral("Could not move"), source, o.error);
        return o.ok();
    };
    // Used when the user wants a read-only source kept: the target gets its copy and the source
    // stays.
    auto copyInstead = [&](const QString &to, bool replace) {
        const FileTransfer::Outcome o = FileTransfer::copyFile(source, to, replace, progress);
        if (o.result != FileTransfer::Result::Cancelled && !o.ok())
            fail(QStringLiteral("Could not copy"), source, o.error);
    };
    const QString readOnlyTitle = QStringLiteral("Read-only file");
    const QString readOnlyText = QStringLiteral("File ") + source
                                 + QStringLiteral(" is read-only. Do you want delete file?");

    if (FileTransfer::isDirectory(t)) {
        fail(QStringLiteral("Could not move"), source, qt_error_string(EISDIR));
        return true;
    }
    if (!FileTransfer::entryExists(t)) {
        // A move takes the source away, so a read-only one needs consent. Yes clears the flag and
        // moves, No copies and keeps the source, and leaving the question does nothing to the
        // file.
        if (FileTransfer::isReadOnly(source)) {
            const int answer = AskUser(readOnlyTitle, readOnlyText, mbYes | mbNo, mrYes);
            if (answer == mrNo) {
                copyInstead(t, false);
                return false;
            }
            if (answer != mrYes)
                return true;
            FileTransfer::setReadOnly(source, false);
        }
        if (!move(t, false))
            return true;
    } else {
        const bool ownFolder = folderOf(t) == folderOf(source);
        const QString text = ownFolder
            ? QStringLiteral("Do you want move as copy of ") + t + QStringLiteral(" file?")
            : QStringLiteral("Do you want overwrite ") + t + QStringLiteral(" file?");
        const int answer = AskUser(QStringLiteral("Move file ") + t, text, mbYes | mbNo | mbCancel, mrYes);
        if (answer == mrYes) {
            if (FileTransfer::isReadOnly(source)) {
                const int ro = AskUser(readOnlyTitle, readOnlyText, mbYes | mbNo, mrYes);
                if (ro == mrNo) {
                    if (!ownFolder)
                        copyInstead(t, true);
                    return false;
                }
                if (ro != mrYes)
                    return true;
                FileTransfer::setReadOnly(source, false);
            }
            if (ownFolder) {
                if (!moveUnderFreeName(source, t))
                    return true;
            } else if (!move(t, true)) {
                return true;
            }
        } else if (answer != mrNo) {
            // Cancel ends the whole operation here, unlike in CopyOneFile, where leaving the
            // question skips one file.
            bCancel = true;
            return true;
        }
    }
    // The size is taken from the target because a moved source no longer exists; t is the free
    // name where one was chosen.
    iTotalBytesTransferred += FileTransfer::entrySize(t);
    applyReadOnlyMode(t);
    return true;
}

// Works like copyUnderFreeName and likewise changes target only on success, because the caller
// measures and marks the file under that name.
bool TCopyFilesThread::moveUnderFreeName(const QString &source, QString &target)
{
    auto progress = [this](qint64 done, qint64 total) { return ProgressRoutine(done, total); };
    // A taken "(copy)" name goes on to the numbered names, as Copy does.
    for (int n = 0; n < 100000; ++n) {
        const QString candidate = CopyCandidateName(target, n);
        if (FileTransfer::entryExists(candidate))
            continue;
        const FileTransfer::Outcome o = FileTransfer::moveFile(source, candidate, false, progress);
        if (o.result == FileTransfer::Result::Exists)
            continue;
        if (o.result == FileTransfer::Result::Cancelled)
            return false;
        if (!o.ok()) {
            fail(QStringLiteral("Could not move"), source, o.error);
            return false;
        }
        target = candidate;
        return true;
    }
    fail(QStringLiteral("No free name for"), source, {});
    return false;
}

// ---------------------------------------------------------------------------------------------
// Delete

void TCopyFilesThread::DeleteItems()
{
    // Posted, as this runs on the worker. Deleting reports no progress within a file, so the bar
    // for the current file is hidden.
    QMetaObject::invokeMethod(this, [this] {
        if (pbFullProgress)
            pbFullProgress->setValue(0);
        if (pbFileProgress)
            pbFileProgress->hide();
    }, Qt::QueuedConnection);

    QStringList folders;
    for (const FileOperationLine &line : m_lines) {
        if (bCancel)
            break;
        const QString &source = line.source;
        if (FileTransfer::isDirectory(source)) {
            DeleteFolderTree(source, folders);
            // Appended after the walk, so a folder /d with a subfolder s gives the list /d/s, /d,
            // the order in which they can be removed empty.
            folders.append(source);
        } else if (FileTransfer::isReadOnly(source)) {
            const int answer = AskUser(QStringLiteral("Read-only file"),
                                       QStringLiteral("File ") + source
                                           + QStringLiteral(" is read-only. Do you want delete file?"),
                                       mbYes | mbNo, mrYes);
            if (answer == mrYes) {
                FileTransfer::setReadOnly(source, false);
                DeleteOneFile(source);
            } else {
                // Tells the folder loop below that a folder which stays full is the user's choice.
                m_keptSome = true;
            }
        } else {
            DeleteOneFile(source);
        }
    }
    // Inner folders were collected before the folders holding them. A folder that still holds a
    // file the user kept stays, and so does the file.
    for (const QString &folder : folders) {
        const FileTransfer::Outcome o = FileTransfer::removeFolder(folder);
        // After a kept file, a folder that is empty yet cannot be removed is still reported; after
        // a cancel nothing is.
        if (!o.ok() && !bCancel && !(m_keptSome && !FileNameBytes::entryNames(folder).isEmpty()))
            fail(QStringLiteral("Could not delete"), folder, o.error);
    }
}

// Deletes the files below folder but only lists the subfolders. folder itself is left for the
// caller to append, and a cancel ends the walk with the rest untouched.
void TCopyFilesThread::DeleteFolderTree(const QString &folder, QStringList &folders)
{
    const QString f = AddTrailingBackslash(folder);
    for (const QString &name : FileNameBytes::entryNames(f)) {
        if (bCancel)
            return;
        const QString path = f + name;
        if (FileTransfer::isDirectory(path)) {
            DeleteFolderTree(path, folders);
            folders.append(path);
        } else if (FileTransfer::isReadOnly(path)) {
            const int answer = AskUser(QStringLiteral("Read-only file"),
                                       QStringLiteral("File ") + name
                                           + QStringLiteral(" is read-only. Do you want delete file?"),
                                       mbYes | mbNo, mrYes);
            if (answer == mrYes) {
                FileTransfer::setReadOnly(path, false);
                DeleteOneFile(path);
            } else {
                m_keptSome = true;
            }
        } else {
            DeleteOneFile(path);
        }
    }
}

void TCopyFilesThread::DeleteOneFile(const QString &path)
{
    const qint64 size = FileTransfer::entrySize(path);
    // This file is counted in already: with 50 of 200 bytes done and a file of 50, the display
    // goes to 50%.
    UpdateDeleteProgress(percent(iTotalBytesTransferred + size, iTotalBytesFiles));
    const FileTransfer::Outcome o = FileTransfer::removeFile(path);
    if (!o.ok())
        fail(QStringLiteral("Could not delete"), path, o.error);
    iTotalBytesTransferred += size;
}

// ---------------------------------------------------------------------------------------------
// Talking to the main thread

int TCopyFilesThread::AskUser(const QString &title, const QString &text, unsigned buttons, int defaultButton)
{
    // No copy waits unnamed while the user thinks.
    placeCopies();
    int answer = mrCancel;
    // Blocks the worker until the main thread has shown the dialog, which is why the lambda may
    // capture locals by reference. Called on the main thread it would deadlock.
    QMetaObject::invokeMethod(this, [&] {
        answer = TaskMessageDlg(EscapeMessageText(FileNameBytes::readable(title)),
                                EscapeMessageText(FileNameBytes::readable(text)), mtConfirmation,
                                buttons, 0, defaultButton);
    }, Qt::BlockingQueuedConnection);
    return answer;
}

bool TCopyFilesThread::ProgressRoutine(qint64 done, qint64 total)
{
    // False asks the running transfer to stop, which is how a cancel reaches the middle of a large
    // file.
    if (bCancel)
        return false;
    const int filePercent = percent(done, total);
    // iTotalBytesTransferred does not yet hold the current file, so its part is added: 300 bytes
    // before it, 100 of its own and 800 in all give 50.
    const int fullPercent = percent(iTotalBytesTransferred + done, iTotalBytesFiles);
    // Only changes are sent, so a fast copy does not flood the main thread.
    if (filePercent != m_lastFilePercent || fullPercent != m_lastFullPercent) {
        m_lastFilePercent = filePercent;
        m_lastFullPercent = fullPercent;
        UpdateFormTh(filePercent, fullPercent, nameOf(m_currentSource));
    }
    return true;
}

void TCopyFilesThread::UpdateFormLabels(const QString &from, const QString &to)
{
    // The lock covers filling m_shown and posting together, so applyShown sees either all of an
    // update or none of it.
    QMutexLocker lock(&m_shownLock);
    m_shown.from = from;
    m_shown.to = to;
    m_shown.labels = true;
    postShown();
}

void TCopyFilesThread::UpdateFormTh(int filePercent, int fullPercent, const QString &fileName)
{
    QMutexLocker lock(&m_shownLock);
    m_shown.filePercent = filePercent;
    m_shown.fullPercent = fullPercent;
    m_shown.fileName = fileName;
    // labels and percents are marked apart, because one pending call can carry either or both;
    // newer values replace ones not yet shown.
    m_shown.percents = true;
    postShown();
}

// Called with m_shownLock held.
void TCopyFilesThread::postShown()
{
    // A call already on its way will pick up the newest values, so one is enough.
    if (m_showPosted)
        return;
    m_showPosted = true;
    QMetaObject::invokeMethod(this, [this] { applyShown(); }, Qt::QueuedConnection);
}

void TCopyFilesThread::applyShown()
{
    // At most kShowEveryMs apart: the call stays posted meanwhile, so the worker posts no more.
    if (m_lastShown.isValid() && !m_lastShown.hasExpired(kShowEveryMs)) {
        QTimer::singleShot(kShowEveryMs - m_lastShown.elapsed(), this, [this] { applyShown(); });
        return;
    }
    m_lastShown.start();
    Shown shown;
    {
        QMutexLocker lock(&m_shownLock);
        // Taking the values and clearing m_showPosted under one lock loses nothing: an update
        // arriving later finds the flag clear and posts a new call. The widgets are set after the
        // lock is released, so the worker does not wait for them.
        shown = std::exchange(m_shown, Shown{});
        m_showPosted = false;
    }
    if (shown.labels && !bBackground) {
        if (lblFromFile)
            lblFromFile->setText(QStringLiteral("From: ") + FileNameBytes::readable(shown.from));
        if (lblToFile)
            lblToFile->setText(QStringLiteral("To: ") + FileNameBytes::readable(shown.to));
    }
    if (!shown.percents)
        return;
    if (bBackground && frmFileProgress)
        frmFileProgress->setWindowTitle(QString::number(shown.filePercent) + QStringLiteral("% ")
                                         + FileNameBytes::readable(shown.fileName));
    if (pbFileProgress)
        pbFileProgress->setValue(shown.filePercent);
    if (lblCopyPercent)
        lblCopyPercent->setText(sOper + QStringLiteral(": ") + QString::number(shown.fullPercent) + QLatin1Char('%'));
    if (pbFullProgress && iTotalFileCount > 1)
        pbFullProgress->setValue(shown.fullPercent);
    emit progressShown(shown.filePercent, shown.fullPercent);
}

void TCopyFilesThread::UpdateDeleteProgress(int fullPercent)
{
    // Only a changed percentage is posted, so thousands of small files cause about a hundred calls
    // at most.
    if (fullPercent == m_lastFullPercent)
        return;
    m_lastFullPercent = fullPercent;
    QMetaObject::invokeMethod(this, [this, fullPercent] {
        if (lblCopyPercent)
            lblCopyPercent->setText(sOper + QStringLiteral(": ") + QString::number(fullPercent) + QLatin1Char('%'));
        if (pbFullProgress)
            pbFullProgress->setValue(fullPercent);
        emit progressShown(0, fullPercent);
    }, Qt::QueuedConnection);
}

void TCopyFilesThread::UpdateClose()
{
    // The window is remembered and then detached before closing: TdmqFileProgressBG::closeEvent
    // takes a close while attached as a wish to cancel.
    QPointer<QWidget> form = frmFileProgress;
    attach(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (form)
        form->close();
}

void TCopyFilesThread::showFailures()
{
    if (m_failures.isEmpty())
        return;
    constexpr int shown = 20;
    // With 23 failures the box lists 20 and ends with "... and 3 more". Each line is escaped by
    // itself, since the line breaks that join them are markup and must keep working.
    QStringList lines;
    for (int i = 0; i < m_failures.size() && i < shown; ++i)
        lines.append(EscapeMessageText(FileNameBytes::readable(m_failures.at(i))));
    if (m_failures.size() > shown)
        lines.append(QStringLiteral("... and %1 more").arg(m_failures.size() - shown));
    TaskInfoBox(QStringLiteral("Not all files were ") + pastTense(sOper), lines.join(QStringLiteral("<br>")),
                QString());
}

// ---------------------------------------------------------------------------------------------

void TCopyFilesThread::fail(const QString &what, const QString &path, const QString &why)
{
    // Appended on the worker and read by showFailures after finished, so the list needs no lock.
    // An empty why leaves out the brackets.
    m_failures.append(what + QLatin1Char(' ') + path
                      + (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')')));
}

void TCopyFilesThread::applyReadOnlyMode(const QString &target)
{
    // 0 clears the read-only flag, 1 sets it, and other values, such as the dialog's default 99,
    // leave the target as it is. The existence test skips a target that was never written.
    if ((faAttr == 0 || faAttr == 1) && FileTransfer::entryExists(target))
        FileTransfer::setReadOnly(target, faAttr == 1);
}
