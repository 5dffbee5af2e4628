#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/FileFixture.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempHome.h"
#include "app/data/QmDatabase.h"
#include "app/data/RecentFiles.h"
#include "common/ProductFolders.h"
#include "app/files/dqFileCopyDlg.h"
#include "app/files/dqFileFind.h"
#include "app/files/dqFileFindWorker.h"
#include "app/files/dqFileProgressDir.h"
#include "platform/files/FileNameBytes.h"
#include "platform/ini/IniFile.h"
#include "platform/widgets/PlainText.h"

// The Database Finder: the walk on its worker, the dialog's states and commands, and the copy
// dialog that fills in the targets.
class tst_fileFinder : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void walkDepth_data();
    void walkDepth();
    void walkListsFoldersOnlyWithoutSizeOrText();
    void walkDoesNotFollowLinks();
    void walkListsTwiceForTwoMasks();
    void walkOfRootSkipsKernelViews();
    void stopWhilePausedWaitsForResume();

    void searchShowsResultsAndStatus();
    void longPathShowsWholeAsTooltip();
    void refusals_data();
    void refusals();
    void openDataFileThroughASecondPathIsRefused_data();
    void openDataFileThroughASecondPathIsRefused();
    void closingDuringSearchIsRefused();
    void escapeWhenIdleCloses();
    void openOnlyDataFiles();
    void copyFilenameKeepsBrackets();
    void deleteRemovesRow();
    void copyFromTheList();
    void settingsRoundTrip();
    void rawNamesFound_data();
    void rawNamesFound();
    void rawNamesActedOnExactly();

    void copyDialogTargets_data();
    void copyDialogTargets();
    void copyDialogRefusesPathWithoutFolder();
    void copyDialogFileTypeList();
    void copyDialogEnterActsOnRelease();
    void fileTypesAndRecentFilesShareTheSection();
    void settingsWriteFailureKeepsOldFile_data();
    void settingsWriteFailureKeepsOldFile();

private:
    QString path(const QString &rel) const { return m_dir->path() + QLatin1Char('/') + rel; }
    void write(const QString &rel, const QByteArray &data = "x");
    // Names that are not UTF-8, made with the bytes as given.
    void writeRaw(const QByteArray &rel, const QByteArray &data);
    // Joins bytes instead of QStrings, because an ordinary decoded string would not keep a byte
    // such as 0xFF that is not valid UTF-8.
    QByteArray rawBytes(const QByteArray &rel) const { return QFile::encodeName(m_dir->path()) + '/' + rel; }
    bool rawExists(const QByteArray &rel) const;

    QStringList walk(const FileSearchRequest &request);
    QStringList rowsOf(TdmqFileFind &dialog) const;
    void search(TdmqFileFind &dialog, const QString &mask);

    TempHomeFixture *m_home = nullptr;
    QTemporaryDir *m_dir = nullptr;
    // Records the boxes shown and hands out queued answers; a question with nothing queued is
    // answered Yes.
    ScriptedMessageBoxPresenter *m_box = nullptr;
};

void tst_fileFinder::init()
{
    // The home fixture comes first, so that the product folders and the settings file are set up
    // with it in place.
    m_home = new TempHomeFixture;
    EnsureProductFolders();
    m_dir = new QTemporaryDir;
    m_box = new ScriptedMessageBoxPresenter;
    // The searches count on this tree. Names differ in case, in depth and in type, and a mask such
    // as "top" or "a" has to fit exactly one of them, so a new entry here can upset tests that
    // expect one row.
    write("top.qmz");
    write("Upper.QMZ");
    write("notes.txt", "the quillmark data");
    write("a/inner.qmz");
    write("a/b/deep.qmz");
    write("a/b/c/deeper.qmz");
    // A folder whose name looks like a data file: it shows whether folders are listed, sorted,
    // counted and bracketed as such.
    QDir().mkpath(path("folder.qmz"));
}

void tst_fileFinder::cleanup()
{
    delete m_box;
    // Has to run while m_dir still knows its path, so before the delete below.
    RemoveTree(m_dir->path());   // names that are not UTF-8 too
    delete m_dir;
    delete m_home;
}

void tst_fileFinder::write(const QString &rel, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path(rel)).path());
    QFile f(path(rel));
    // A failed QVERIFY returns from this helper and not from the test that called it; the test
    // goes on, marked as failed.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

void tst_fileFinder::writeRaw(const QByteArray &rel, const QByteArray &data)
{
    const QByteArray full = rawBytes(rel);
    // Only the last folder of the path is made, so its parent has to exist. For a name directly in
    // the temporary folder mkdir finds the folder already there and fails, which is why its result
    // is not looked at; a real failure shows up in the open below.
    const int slash = int(full.lastIndexOf('/'));
    ::mkdir(full.left(slash).constData(), 0700);
    const int fd = ::open(full.constData(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    QVERIFY(fd >= 0);
    QCOMPARE(::write(fd, data.constData(), size_t(data.size())), ssize_t(data.size()));
    ::close(fd);
}

bool tst_fileFinder::rawExists(const QByteArray &rel) const
{
    struct stat st;
    // lstat takes the bytes as they are and does not follow a link, so this tells whether the very
    // name exists.
    return ::lstat(rawBytes(rel).constData(), &st) == 0;
}

QStringList tst_fileFinder::walk(const FileSearchRequest &request)
{
    // Runs one search to its end and returns what it found, relative to the temporary folder.
    // Duplicates stay in, and folders show in brackets because filenameText() puts them there.
    TFileSearchThread worker(request);
    QStringList names;
    // The signal is sent from the worker's thread, and with this as context the lambda runs on the
    // test's thread, so names needs no lock. It also means that nothing arrives unless events are
    // processed here.
    connect(&worker, &TFileSearchThread::found, this, [&](const QList<FoundEntry> &entries) {
        for (const FoundEntry &e : entries)
            names.append(QDir(m_dir->path()).relativeFilePath(e.path + e.filenameText()));
    });
    // Queued onto this thread, so it arrives after the batches sent before it.
    bool done = false;
    connect(&worker, &QThread::finished, this, [&done] { done = true; }, Qt::QueuedConnection);
    worker.start();
    QElapsedTimer waited;
    waited.start();
    // Waiting on the thread itself would leave the batches undelivered, so the loop pumps events
    // until the finished signal has come through the same queue. The limit of 30 seconds turns a
    // hung walk into a failed comparison.
    while (!done && waited.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!done)
        return {"<timeout>"};
    // The walk promises no order, so the expected lists are written in the order of this sort, by
    // character code: capitals, then [, then small letters, as in Upper.QMZ, [folder.qmz],
    // top.qmz.
    names.sort();
    return names;
}

QStringList tst_fileFinder::rowsOf(TdmqFileFind &dialog) const
{
    QStringList rows;
    for (int r = 0; r < dialog.results()->rowCount(); ++r) {
        // Not sorted here: the rows come in the order the list shows them, which the sorting
        // checks depend on.
        const FoundEntry &e = dialog.results()->entry(r);
        rows.append(QDir(m_dir->path()).relativeFilePath(e.path + e.filenameText()));
    }
    return rows;
}

void tst_fileFinder::search(TdmqFileFind &dialog, const QString &mask)
{
    dialog.edtSearchFor->setEditText(mask);
    dialog.edtPath->setEditText(m_dir->path());
    dialog.btnSearch->click();
    // The search goes on in its thread after the click, so this keeps the event loop running until
    // the dialog reports the end. As with QVERIFY, a timeout leaves this helper and not the
    // calling test.
    QTRY_VERIFY(!dialog.isSearching());
}

// ---------------------------------------------------------------------------------------------

void tst_fileFinder::walkDepth_data()
{
    QTest::addColumn<bool>("subfolders");
    QTest::addColumn<int>("depth");
    QTest::addColumn<QStringList>("found");
    // Without subfolders the limit has no effect, and a matching folder in the start folder is
    // still listed, though not entered.
    QTest::newRow("no subfolders") << false << -1 << QStringList{"Upper.QMZ", "[folder.qmz]", "top.qmz"};
    QTest::newRow("depth 0: start folder only") << true << 0 << QStringList{"Upper.QMZ", "[folder.qmz]", "top.qmz"};
    // The limit counts levels below the start folder: a is level 1 and is read, a/b is level 2 and
    // is not. Folder a is entered although its own name does not fit the mask.
    QTest::newRow("depth 1") << true << 1 << QStringList{"Upper.QMZ", "[folder.qmz]", "a/inner.qmz", "top.qmz"};
    QTest::newRow("no limit") << true << -1
                              << QStringList{"Upper.QMZ", "[folder.qmz]", "a/b/c/deeper.qmz", "a/b/deep.qmz",
                                             "a/inner.qmz", "top.qmz"};
}

void tst_fileFinder::walkDepth()
{
    QFETCH(QStringList, found);
    FileSearchRequest r;
    r.startFolder = m_dir->path();
    r.masks = SplitSearchMasks("*.qmz");
    QFETCH(bool, subfolders);
    QFETCH(int, depth);
    r.scanSubFolders = subfolders;
    r.depthLimit = depth;
    QCOMPARE(walk(r), found);
}

void tst_fileFinder::walkListsFoldersOnlyWithoutSizeOrText()
{
    FileSearchRequest r;
    r.startFolder = m_dir->path();
    r.masks = SplitSearchMasks("*.qmz");
    r.scanSubFolders = false;
    // No sign or unit is chosen, so both files pass whatever their size; what the criterion
    // changes is that folder.qmz drops out, compared with the walk in walkDepth().
    r.criteria.fileSize = true;
    QCOMPARE(walk(r), (QStringList{"Upper.QMZ", "top.qmz"}));

    r.criteria.fileSize = false;
    r.criteria.findText = true;
    // Written in capitals while the file has small letters: a text search ignores case unless
    // asked otherwise.
    r.criteria.text = "QUILLMARK";
    // The mask now lets every name through, so the text alone picks notes.txt and keeps the
    // folders out.
    r.masks = SplitSearchMasks("*");
    QCOMPARE(walk(r), QStringList{"notes.txt"});
}

void tst_fileFinder::walkDoesNotFollowLinks()
{
    // A link back up would make the walk endless.
    QVERIFY(QFile::link(m_dir->path(), path("a/loop")));
    FileSearchRequest r;
    // The walk starts below the link's target. Following a/loop would lead back to the whole tree
    // and list top.qmz as well; the expected list has just the files really under a. No depth is
    // set, so the request's defaults take in all levels.
    r.startFolder = path("a");
    r.masks = SplitSearchMasks("*.qmz");
    QCOMPARE(walk(r), (QStringList{"a/b/c/deeper.qmz", "a/b/deep.qmz", "a/inner.qmz"}));
}

void tst_fileFinder::walkListsTwiceForTwoMasks()
{
    FileSearchRequest r;
    r.startFolder = path("a");
    // The pieces act like *qmz and inn*. The name inner.qmz fits both and is listed once for each.
    r.masks = SplitSearchMasks("qmz;inn");
    r.scanSubFolders = false;
    QCOMPARE(walk(r), (QStringList{"a/inner.qmz", "a/inner.qmz"}));
}

void tst_fileFinder::walkOfRootSkipsKernelViews()
{
    if (!QFile::exists("/proc/cpuinfo"))
        QSKIP("no /proc here");
    FileSearchRequest r;
    r.startFolder = "/";
    r.masks = SplitSearchMasks("cpuinfo");
    // Deep enough to reach /proc/cpuinfo, which is one level below the start, so an empty result
    // means that /proc was left out and not that it lay too deep.
    r.depthLimit = 1;
    QCOMPARE(walk(r), QStringList());
    // Asked for by name, the folder is searched.
    r.startFolder = "/proc";
    r.scanSubFolders = false;
    QCOMPARE(walk(r).size(), 1);
}

void tst_fileFinder::stopWhilePausedWaitsForResume()
{
    FileSearchRequest r;
    r.startFolder = m_dir->path();
    r.masks = SplitSearchMasks("*");
    TFileSearchThread worker(r);
    int stopped = 0;
    bool done = false;
    connect(&worker, &TFileSearchThread::stoppedByUser, this, [&stopped] { ++stopped; }, Qt::QueuedConnection);
    connect(&worker, &QThread::finished, this, [&done] { done = true; }, Qt::QueuedConnection);
    // Paused before the start, so the walk cannot finish before stop() is called.
    worker.setPaused(true);
    worker.start();
    worker.stop();   // Esc during a paused search
    // qWait processes events, so a thread that had ended would have set done by now. A paused
    // worker takes note of the stop but acts on it after the resume.
    QTest::qWait(300);
    QVERIFY(!done);
    worker.setPaused(false);
    QTRY_VERIFY_WITH_TIMEOUT(done, 10000);
    // The stop given during the pause is not lost, and it is reported once.
    QCOMPARE(stopped, 1);
}

// ---------------------------------------------------------------------------------------------

void tst_fileFinder::searchShowsResultsAndStatus()
{
    TdmqFileFind dialog({});
    dialog.show();
    QCOMPARE(dialog.edtSearchFor->currentText(), QString("*.qmz"));
    search(dialog, "*.qmz");
    // Sorted by file name without regard to case, not by path: deep.qmz in a/b comes before
    // deeper.qmz in a/b/c, and Upper.QMZ ends the list. The folder goes on top.
    QCOMPARE(rowsOf(dialog), (QStringList{"[folder.qmz]", "a/b/deep.qmz", "a/b/c/deeper.qmz", "a/inner.qmz",
                                          "top.qmz", "Upper.QMZ"}));
    // The list has 6 rows but the status counts 5, because a folder is not counted as a file.
    QCOMPARE(dialog.lblFolder->text(), QString("Search Finished. 5 files found"));
    QVERIFY(dialog.btnSearch->isEnabled());
    QVERIFY(!dialog.btnStop->isEnabled());
    QVERIFY(dialog.pnlProgress->isHidden());
    // A search puts its mask and its path at the head of the drop-down lists.
    QCOMPARE(dialog.edtSearchFor->itemText(0), QString("*.qmz"));
    QCOMPARE(dialog.edtPath->itemText(0), m_dir->path());

    // Sorting by name, descending: the folder stays on top.
    dialog.grMain->sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(rowsOf(dialog).first(), QString("[folder.qmz]"));
    QCOMPARE(rowsOf(dialog).at(1), QString("Upper.QMZ"));
    // Pictures for a person to look at, taken when the variable is set; no check depends on them.
    if (!qEnvironmentVariableIsEmpty("QM_SCREENSHOTS")) {
        dialog.grMain->selectRow(2);
        dialog.grab().save("/tmp/finder-results.png");
        dialog.pcSearch->setCurrentWidget(dialog.tsAdvanced);
        dialog.grab().save("/tmp/finder-advanced.png");
    }
}

void tst_fileFinder::longPathShowsWholeAsTooltip()
{
    const QString folder = "projects of the year with a long folder name " + QString(60, QLatin1Char('f'));
    write(folder + "/long.qmz");
    TdmqFileFind dialog({});
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    search(dialog, "long.qmz");
    QCOMPARE(dialog.results()->rowCount(), 1);
    // Column 1 holds the folder, which is too long here to be shown whole.
    const QModelIndex cell = dialog.grMain->model()->index(0, 1);
    const QPoint pos = dialog.grMain->visualRect(cell).center();
    // The event takes the position twice: in viewport coordinates to find the cell, and in screen
    // coordinates to place the tip. It is sent straight to the viewport, so the test need not move
    // the mouse or wait for the hover delay.
    QHelpEvent help(QEvent::ToolTip, pos, dialog.grMain->viewport()->mapToGlobal(pos));
    QApplication::sendEvent(dialog.grMain->viewport(), &help);
    QVERIFY(QToolTip::isVisible());
    // The tip is compared in the form PlainToolTip gives it, and the next check makes sure the
    // cell itself holds the full path to its end.
    QCOMPARE(QToolTip::text(), PlainToolTip(cell.data().toString()));
    QVERIFY(cell.data().toString().endsWith(folder + "/"));
    QToolTip::hideText();
}

void tst_fileFinder::refusals_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("datesReversed");
    QTest::addColumn<QString>("text");
    // The list commands on the data file open in the main window (a search for "path" first):
    // "move" or "delete" the found entry; "" for the search itself.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("openFile");
    // In the rows without a command, path goes into the path box and text is the whole message. In
    // the rows with one, path is the mask to search for and text is the verb in the message.
    QTest::newRow("blank path") << "  " << false << "Path Cannot be Blank. Please Enter a Path" << "" << "";
    QTest::newRow("end before start") << "." << true << "Begin date can't be more then end date" << "" << "";
    QTest::newRow("move the open data file") << "top" << false << "move" << "move" << "top.qmz";
    QTest::newRow("delete the open data file") << "top" << false << "delete" << "delete" << "top.qmz";
    // The open file lies two levels down, in a/b, so the check has to cover everything below the
    // folder and not just what is directly in it. The mask "a" finds folder a alone, as no other
    // name in the tree contains that letter.
    QTest::newRow("delete the folder of the open data file") << "a" << false << "delete" << "delete" << "a/b/deep.qmz";
}

void tst_fileFinder::refusals()
{
    QFETCH(QString, path);
    QFETCH(bool, datesReversed);
    QFETCH(QString, text);
    QFETCH(QString, command);
    QFETCH(QString, openFile);
    TdmqFileFind dialog({});
    dialog.show();
    if (!command.isEmpty()) {
        // The fetched column path hides the method of that name, hence this->.
        const QString open = this->path(openFile);
        // The dialog gets a function and not a fixed path, so it can ask for the open file at the
        // time of the command.
        dialog.setCurrentDataFile([open] { return open; });
        search(dialog, path);
        QCOMPARE(rowsOf(dialog).size(), 1);
        dialog.grMain->selectRow(0);
        const QStringList before = FileTree(m_dir->path());
        if (command == "move")
            dialog.CopyOrMove(true);
        else
            dialog.DeleteFileClick();
        QCOMPARE(m_box->count(), 1);   // no question first, no copy dialog
        QCOMPARE(m_box->last().text, "The data file \"" + open + "\" is open. Close it before you " + text + " it.");
        // A refusal leaves both the disk and the list as they were.
        QCOMPARE(FileTree(m_dir->path()), before);
        QCOMPARE(dialog.results()->rowCount(), 1);
        return;
    }
    dialog.edtPath->setEditText(path);
    if (datesReversed) {
        dialog.chkDateBetween->setChecked(true);
        // Far before the begin date that the dialog starts with, so the two are in the wrong
        // order.
        dialog.dtDateBetweenEnd->setDate(QDate(2012, 11, 13));
    }
    dialog.btnSearch->click();
    QVERIFY(!dialog.isSearching());
    QCOMPARE(m_box->count(), 1);
    QCOMPARE(m_box->last().text, text);

    // The list commands want a search first.
    m_box->clear();
    // The refused search left the list empty, so there is no entry to open.
    dialog.btnOpen->click();
    QCOMPARE(m_box->last().text, QString("No File was Selected. Please do a Search First."));
}

namespace {
// Bind mounts are made in a mount namespace of the test's own, taken before any thread starts
// (the kernel refuses one to a process with threads); false where mounting is not allowed.
const bool g_ownMounts = [] {
    // Marking every mount private keeps the bind mounts made below from spreading to the rest of
    // the system. Without the right to do either step this is false and the bind rows are skipped.
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}();
}

void tst_fileFinder::openDataFileThroughASecondPathIsRefused_data()
{
    QTest::addColumn<QString>("second");   // "link": a second name; "bind": a/b bound on "mnt"
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("entry");    // the found entry acted on
    QTest::addColumn<QString>("command");
    // A hard link is a second name of equal standing, with no target to resolve, so comparing
    // paths cannot show that twin.qmz is the open file; its identity on the disk can.
    QTest::newRow("move a second name") << "link" << "twin" << "twin.qmz" << "move";
    QTest::newRow("delete a second name") << "link" << "twin" << "twin.qmz" << "delete";
    // The mask finds the file twice, as a/b/deep.qmz and as mnt/deep.qmz. The entry column says
    // which of the two to act on.
    QTest::newRow("move through a bind mount") << "bind" << "deep.qmz" << "mnt/deep.qmz" << "move";
    QTest::newRow("delete through a bind mount") << "bind" << "deep.qmz" << "mnt/deep.qmz" << "delete";
    QTest::newRow("delete its folder through a bind mount") << "bind" << "mnt" << "[mnt]" << "delete";
}

void tst_fileFinder::openDataFileThroughASecondPathIsRefused()
{
    QFETCH(QString, second);
    QFETCH(QString, mask);
    QFETCH(QString, entry);
    QFETCH(QString, command);
    const QString open = path("a/b/deep.qmz");
    const QByteArray mnt = QFile::encodeName(path("mnt"));
    if (second == "link") {
        QVERIFY(::link(QFile::encodeName(open).constData(), QFile::encodeName(path("twin.qmz")).constData()) == 0);
    } else {
        QVERIFY(QDir().mkpath(path("mnt")));
        if (!g_ownMounts
            || ::mount(QFile::encodeName(path("a/b")).constData(), mnt.constData(), nullptr, MS_BIND, nullptr) != 0)
            QSKIP("bind mounts are not allowed here");
    }
    // Runs on every way out of the test and before cleanup(), whose RemoveTree would otherwise go
    // through mnt and meet the files of a/b again. It is declared before the dialog and so runs
    // after the dialog is gone; MNT_DETACH unmounts even if something is still in use.
    const auto unmount = qScopeGuard([&] {
        if (second == "bind")
            ::umount2(mnt.constData(), MNT_DETACH);
    });
    TdmqFileFind dialog({});
    dialog.show();
    dialog.setCurrentDataFile([open] { return open; });
    search(dialog, mask);
    const int row = int(rowsOf(dialog).indexOf(entry));
    // Prints the rows on failure, since a missing entry would otherwise show as a bare -1.
    QVERIFY2(row >= 0, qPrintable(rowsOf(dialog).join(", ")));
    dialog.grMain->selectRow(row);
    const QStringList before = FileTree(m_dir->path());
    // Were the move let through, its target dialog would wait for an answer: it is cancelled,
    // and the checks below tell.
    QTimer cancelTargetDialog;
    connect(&cancelTargetDialog, &QTimer::timeout, [] {
        if (auto *target = qobject_cast<TdmqFileCopyDlg *>(QApplication::activeModalWidget()))
            target->reject();
    });
    cancelTargetDialog.start(10);
    if (command == "move")
        dialog.CopyOrMove(true);
    else
        dialog.DeleteFileClick();
    QCOMPARE(m_box->count(), 1);   // no question first, no copy dialog
    QCOMPARE(m_box->last().text, "The data file \"" + open + "\" is open. Close it before you " + command + " it.");
    QCOMPARE(FileTree(m_dir->path()), before);
}

void tst_fileFinder::closingDuringSearchIsRefused()
{
    // Gives the walk 300 more folders to read, so that it is still running when Pause is clicked.
    // Both places of %1 take the number, as in many/7/f7.txt.
    for (int i = 0; i < 300; ++i)
        write(QStringLiteral("many/%1/f%1.txt").arg(i));
    TdmqFileFind dialog({});
    dialog.show();
    dialog.edtPath->setEditText(m_dir->path());
    dialog.btnPauseClick();   // nothing to pause yet
    dialog.btnSearch->click();
    QVERIFY(dialog.isSearching());
    dialog.btnPause->click();
    QCOMPARE(dialog.btnPause->text(), QString("Resume"));
    QVERIFY(!dialog.btnSearch->isEnabled());
    // Called directly, because click() on a disabled button does nothing and would not reach the
    // guard inside.
    dialog.btnSearchClick();   // a second search does not start while one runs
    dialog.close();
    QVERIFY(dialog.isVisible());
    QCOMPARE(m_box->last().text, QString("Please stop search before close"));
    if (!qEnvironmentVariableIsEmpty("QM_SCREENSHOTS"))
        dialog.grab().save("/tmp/finder-searching.png");
    // The search is still paused here. The worker alone would wait for a resume, so the Stop
    // button has to see to that as well; otherwise the wait below would time out.
    dialog.btnStop->click();
    QTRY_VERIFY(!dialog.isSearching());
    QVERIFY(dialog.lblFolder->text().startsWith("Search Finished. "));
    dialog.close();
    QVERIFY(!dialog.isVisible());
}

void tst_fileFinder::escapeWhenIdleCloses()
{
    TdmqFileFind dialog({});
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QVERIFY(!dialog.isVisible());
}

void tst_fileFinder::openOnlyDataFiles()
{
    QStringList opened;
    TdmqFileFind dialog([&opened](const QString &p) { opened.append(p); });
    dialog.show();
    // The second piece acts like notes*, which brings a file into the list that is not a data
    // file.
    search(dialog, "*.qmz;notes");
    const QStringList rows = rowsOf(dialog);
    // Rows are looked up by name, so this does not depend on the sort order. The capital extension
    // counts as a data file too.
    dialog.grMain->selectRow(int(rows.indexOf("Upper.QMZ")));
    dialog.btnOpen->click();
    QCOMPARE(opened, QStringList{path("Upper.QMZ")});
    dialog.grMain->selectRow(int(rows.indexOf("notes.txt")));
    dialog.btnOpen->click();
    // Still one: opening notes.txt did not reach the callback.
    QCOMPARE(opened.size(), 1);
    QVERIFY(dialog.isVisible());   // the finder stays open
}

void tst_fileFinder::copyFilenameKeepsBrackets()
{
    TdmqFileFind dialog({});
    dialog.show();
    search(dialog, "folder");
    dialog.grMain->selectRow(0);
    dialog.CopyFilenameClick();
    // The text is what the list shows, brackets included, so for a folder it is not a path that
    // exists.
    QCOMPARE(QApplication::clipboard()->text(), path("[folder.qmz]"));
}

void tst_fileFinder::deleteRemovesRow()
{
    TdmqFileFind dialog({});
    dialog.show();
    search(dialog, "top");
    QCOMPARE(rowsOf(dialog), QStringList{"top.qmz"});
    dialog.grMain->selectRow(0);
    // The answer serves one question. The second delete finds the queue empty and gets the
    // default.
    m_box->queueAnswer(mrNo);
    dialog.DeleteFileClick();
    QCOMPARE(m_box->last().text, "Do you want delete file \"" + path("top.qmz") + "\" ?");
    QVERIFY(QFile::exists(path("top.qmz")));
    dialog.DeleteFileClick();   // Yes by default
    QVERIFY(!QFile::exists(path("top.qmz")));
    QCOMPARE(dialog.results()->rowCount(), 0);
}

void tst_fileFinder::copyFromTheList()
{
    QDir().mkpath(path("dst"));
    TdmqFileFind dialog({});
    dialog.show();
    search(dialog, "top");
    dialog.grMain->selectRow(0);
    // The copy dialog comes up modally: pick the folder, ask for read-only copies, OK.
    QTimer::singleShot(0, this, [this] {
        // The timer is set before CopyOrMove because that call does not return until the dialog
        // closes; the lambda runs inside the dialog's own event loop. It looks for the dialog
        // among the visible windows, as the finder does not hand it out.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TdmqFileCopyDlg *>(w); d && d->isVisible()) {
                d->applyChosenFolder(path("dst"));
                d->chbRM->setChecked(true);
                d->btnOK->click();
            }
    });
    dialog.CopyOrMove(false);
    QTRY_VERIFY(QFile::exists(path("dst/top.qmz")));
    // The copy may appear before its permissions are set, so each is waited for separately.
    QTRY_VERIFY(!(QFileInfo(path("dst/top.qmz")).permissions() & QFile::WriteOwner));
    QVERIFY(QFile::exists(path("top.qmz")));
}

void tst_fileFinder::settingsRoundTrip()
{
    {
        TdmqFileFind dialog({});
        dialog.show();
        dialog.chkSearchText->setChecked(true);
        dialog.chkUnicode->setChecked(true);
        dialog.chkOEM->setChecked(true);   // unchecks Unicode
        QVERIFY(!dialog.chkUnicode->isChecked());
        dialog.edtSearchText->setEditText("needle");
        search(dialog, "*.qmz");
        // The stored entry keeps its first spelling: the settings below have *.qmz under key 0 and
        // nothing under key 1.
        search(dialog, "*.QMZ");   // equal ignoring case: the entry moves, no new one
        dialog.close();
    }
    const IniFile ini(SettingsIniPath());
    QCOMPARE(ini.readString("MRUSearch", "0"), QString("*.qmz"));
    QVERIFY(!ini.valueExists("MRUSearch", "1"));
    QCOMPARE(ini.readString("MRUText", "0"), QString("needle"));
    QCOMPARE(ini.readString("MRUP", "0"), m_dir->path());
    QVERIFY(ini.readBool("MRUT", "chkOEM"));
    QVERIFY(!ini.readBool("MRUT", "chkUnicode"));
    QVERIFY(ini.readBool("MRUT", "chkArchive"));
    // The key has to be spelled as it stands in the settings files, odd as it is; with another
    // spelling a saved choice would not be found again.
    QVERIFY(ini.valueExists("MRUT", "chkCaseSensetive"));

    // A new dialog reads the settings when it is built, so the checks need no show().
    TdmqFileFind again({});
    QVERIFY(again.chkSearchText->isChecked());
    QVERIFY(again.edtSearchText->isEnabled());
    QVERIFY(again.chkOEM->isChecked());
    QCOMPARE(again.edtPath->currentText(), m_dir->path());
    again.ShowA();   // the main window passes no start path
    QCOMPARE(again.edtPath->currentText(), QString("/"));
}

void tst_fileFinder::rawNamesFound_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArrayList>("found");
    // In these literals the character after a hex escape must not be a hex digit, or it would
    // become part of the escape. That holds here: /, n, the full stop or the end follows.
    QTest::newRow("inside a folder that is not UTF-8") << "inside" << "" << QByteArrayList{"raw\xFF/inside\xE9.qmz"};
    QTest::newRow("name that is not UTF-8") << "bad" << "" << QByteArrayList{"bad\xFFname.qmz"};
    QTest::newRow("'?' stands for the byte") << "bad?name" << "" << QByteArrayList{"bad\xFFname.qmz"};
    QTest::newRow("the folder itself") << "raw" << "" << QByteArrayList{"raw\xFF"};
    // Finding both by text shows that the searcher opens the files under their real names; a name
    // with the byte replaced would not open and would count as no match.
    QTest::newRow("by text") << "*.qmz" << "needle" << QByteArrayList{"bad\xFFname.qmz", "raw\xFF/inside\xE9.qmz"};
}

void tst_fileFinder::rawNamesFound()
{
    QFETCH(QString, mask);
    QFETCH(QString, text);
    QFETCH(QByteArrayList, found);
    writeRaw("bad\xFFname.qmz", "a needle");
    writeRaw("raw\xFF/inside\xE9.qmz", "needle too");
    FileSearchRequest request;
    request.startFolder = m_dir->path();
    request.masks = SplitSearchMasks(mask);
    request.criteria.findText = !text.isEmpty();
    request.criteria.text = text;
    TFileSearchThread worker(request);
    QByteArrayList names;
    connect(&worker, &TFileSearchThread::found, this, [&](const QList<FoundEntry> &entries) {
        for (const FoundEntry &e : entries) {
            // Built from e.name and not from filenameText(), because the readable text has lost
            // the byte while the name can be turned back into it.
            const QByteArray full = FileNameBytes::encode(e.path + e.name);
            QVERIFY(full.startsWith(rawBytes("")));
            names.append(full.mid(rawBytes("").size()));
        }
    });
    worker.start();
    // wait() handles no events, so the batches pile up in this thread's queue meanwhile. The
    // processEvents() that follows delivers them, and with it left out names would stay empty.
    QVERIFY(worker.wait(30000));
    QCoreApplication::processEvents();
    std::sort(names.begin(), names.end());
    QCOMPARE(names, found);
    for (const QByteArray &name : names)
        QVERIFY2(rawExists(name), name.constData());
}

void tst_fileFinder::rawNamesActedOnExactly()
{
    writeRaw("bad\xFFname.qmz", "bytes");
    writeRaw("raw\xFF/inside\xE9.qmz", "inner");
    QDir().mkpath(path("dst"));
    QStringList opened;
    TdmqFileFind dialog([&opened](const QString &p) { opened.append(p); });
    dialog.show();
    // Arms one answer to the next copy dialog, so it has to be called again before each
    // CopyOrMove. The inner lambda takes the folder by value, as it runs after this call has
    // returned.
    const auto copyTo = [this](const QString &folder) {
        QTimer::singleShot(0, this, [folder] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *d = qobject_cast<TdmqFileCopyDlg *>(w); d && d->isVisible()) {
                    d->applyChosenFolder(folder);
                    d->btnOK->click();
                }
        });
    };

    // Shown readably; opened, copied and deleted under the real name.
    search(dialog, "bad");
    QCOMPARE(dialog.results()->rowCount(), 1);
    const QString replacement(QChar::ReplacementCharacter);
    QCOMPARE(dialog.results()->index(0, 0).data().toString(), "bad" + replacement + "name.qmz");
    dialog.grMain->selectRow(0);
    dialog.btnOpen->click();
    QCOMPARE(opened.size(), 1);
    // The path handed to the callback still turns back into the exact bytes, though the list shows
    // a replacement character.
    QCOMPARE(FileNameBytes::encode(opened.first()), rawBytes("bad\xFFname.qmz"));
    // The clipboard gets the readable text, and the exact name as a file address.
    dialog.CopyFilenameClick();
    const QMimeData *copied = QApplication::clipboard()->mimeData();
    QCOMPARE(copied->text(), path("bad" + replacement + "name.qmz"));
    QCOMPARE(copied->urls().size(), 1);
    // The fully encoded form keeps the odd byte as a percent escape, and decoding to a QByteArray
    // brings it back. A decoded QString would not have kept it.
    QCOMPARE(QByteArray::fromPercentEncoding(copied->urls().first().path(QUrl::FullyEncoded).toLatin1()),
             rawBytes("bad\xFFname.qmz"));

    copyTo(path("dst"));
    dialog.CopyOrMove(false);
    QTRY_VERIFY(rawExists("dst/bad\xFFname.qmz"));

    m_box->queueAnswer(mrYes);
    dialog.DeleteFileClick();
    QCOMPARE(m_box->last().text, "Do you want delete file \"" + path("bad" + replacement + "name.qmz") + "\" ?");
    QVERIFY(!rawExists("bad\xFFname.qmz"));
    QCOMPARE(dialog.results()->rowCount(), 0);

    // A folder that is not UTF-8 is copied with what it holds.
    search(dialog, "raw");
    // One row, although dst is part of the searched tree: at this point it holds just the copy of
    // the bad file.
    QCOMPARE(dialog.results()->rowCount(), 1);
    QCOMPARE(dialog.results()->index(0, 0).data().toString(), "[raw" + replacement + "]");
    dialog.grMain->selectRow(0);
    copyTo(path("dst"));
    dialog.CopyOrMove(false);
    QTRY_VERIFY(rawExists("dst/raw\xFF/inside\xE9.qmz"));

    // A data file in that folder opens from Open, as the main window opens it.
    QVERIFY(QFile::copy(QStringLiteral(QM_TEMPLATE_DIR "/qmz.qmd"), path("made.qmz")));
    // QFile::copy takes the permissions of the template along, so the file is made writable for
    // the isWritable() check below.
    QVERIFY(QFile::setPermissions(path("made.qmz"), QFile::ReadOwner | QFile::WriteOwner));
    // Renamed by system call, since the new name is given as bytes.
    QCOMPARE(::rename(rawBytes("made.qmz").constData(), rawBytes("raw\xFF/data\xC3.qmz").constData()), 0);
    search(dialog, "data");
    QCOMPARE(dialog.results()->rowCount(), 1);
    dialog.grMain->selectRow(0);
    dialog.btnOpen->click();
    // Noted after Open, so the last check is about boxes shown while the database opens and
    // closes.
    const int boxes = m_box->count();
    QmDatabase db;
    db.setSettingsPath(path("qmz.ini"));
    QCOMPARE(db.openDatabase(opened.last()), QmDatabase::OpenResult::Opened);
    QVERIFY(db.isWritable());
    db.closeDatabase(0, 0);
    QCOMPARE(m_box->count(), boxes);
}

// ---------------------------------------------------------------------------------------------

void tst_fileFinder::copyDialogTargets_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("typed");    // after the target folder
    QTest::addColumn<QString>("target");
    // A folder's target ends in a slash. Both *.* and *. stand for the folder's own name, so a
    // goes to dst/a/.
    QTest::newRow("folder, *.* keeps its name") << "a" << "*.*" << "dst/a/";
    QTest::newRow("folder, *. keeps its name") << "a" << "*." << "dst/a/";
    QTest::newRow("folder, new name") << "a" << "renamed" << "dst/renamed/";
    // Stars elsewhere in a typed name are taken out and the rest is joined.
    QTest::newRow("folder, stars dropped") << "a" << "re*named" << "dst/renamed/";
    QTest::newRow("file keeps the typed path") << "top.qmz" << "copy.qmz" << "dst/copy.qmz";
}

void tst_fileFinder::copyDialogTargets()
{
    QFETCH(QString, source);
    QFETCH(QString, typed);
    QFETCH(QString, target);
    QDir().mkpath(path("dst"));
    // An entry is source, target and operation, parted by bars. The target is empty until the
    // dialog is accepted, and the dialog writes it into this very list, so the list has to outlive
    // the dialog.
    QStringList list{path(source) + "||FO_COPY"};
    TdmqFileCopyDlg dialog(list);
    dialog.applyChosenFolder(path("dst"));
    const QString shown = dialog.edtCopyTo->text();
    QVERIFY(shown.startsWith(path("dst/")));
    dialog.edtCopyTo->setText(path("dst/") + typed);
    dialog.chbRM->setChecked(true);
    dialog.btnOK->click();
    QVERIFY(dialog.frmResult);
    QCOMPARE(dialog.readOnlyMode(), 1);
    QCOMPARE(list, QStringList{path(source) + "|" + path(target) + "|FO_COPY"});
}

void tst_fileFinder::copyDialogRefusesPathWithoutFolder()
{
    QStringList list{path("top.qmz") + "||FO_MOVE"};
    TdmqFileCopyDlg dialog(list);
    QCOMPARE(dialog.windowTitle(), QString("Rename and Copy File"));
    QCOMPARE(dialog.lblCopyTo->text(), QString("Rename and Copy File to:"));
    // Until a folder is chosen the box holds the bare file name, and that is the path without a
    // folder that OK refuses below.
    QCOMPARE(dialog.edtCopyTo->text(), QString("top.qmz"));
    dialog.show();
    dialog.btnOK->click();
    QCOMPARE(m_box->count(), 1);
    QCOMPARE(m_box->last().title, QString("Path issue"));
    QCOMPARE(m_box->last().text, QString("The given target path is invalid"));
    QVERIFY(!dialog.frmResult);
    QVERIFY(dialog.isVisible());
    // The refusal leaves the target empty, so a caller cannot take the entry for a finished one.
    QCOMPARE(list, QStringList{path("top.qmz") + "||FO_MOVE"});
    if (!qEnvironmentVariableIsEmpty("QM_SCREENSHOTS"))
        dialog.grab().save("/tmp/copy-dialog.png");
}

void tst_fileFinder::copyDialogFileTypeList()
{
    QDir().mkpath(path("dst"));
    // The last type used goes to the front, and case counts: after *.txt the list is *.txt, *.qmz;
    // after *.QMZ it is *.QMZ, *.txt, *.qmz; the second *.qmz moves the old entry forward and
    // gives *.qmz, *.QMZ, *.txt.
    for (const QString &type : {"*.qmz", "*.txt", "*.QMZ", "*.qmz"}) {
        QStringList list{path("top.qmz") + "||FO_COPY"};
        TdmqFileCopyDlg dialog(list);
        dialog.applyChosenFolder(path("dst"));
        dialog.edtFilesType->setEditText(type);
        dialog.btnOK->click();
    }
    QCOMPARE(ReadFileTypeList(SettingsIniPath()), (QStringList{"*.qmz", "*.QMZ", "*.txt"}));

    // Cancel still keeps the list and reports the mode of the boxes.
    QStringList list{path("top.qmz") + "||FO_COPY"};
    int mode = -1;
    TdmqFileCopyDlg dialog(list);
    dialog.chbRO->setChecked(true);
    dialog.chbRM->setChecked(true);   // excludes the other
    QVERIFY(!dialog.chbRO->isChecked());
    // The mode is read after Cancel, so it has to come from the boxes and not from an accepted
    // result.
    dialog.btnCancel->click();
    mode = dialog.readOnlyMode();
    QCOMPARE(mode, 1);
    QVERIFY(!dialog.frmResult);
    QCOMPARE(ReadFileTypeList(SettingsIniPath()).size(), 3);
}

void tst_fileFinder::copyDialogEnterActsOnRelease()
{
    write("dst/top.qmz", "old");   // the target exists: the copy engine will ask
    QStringList list{path("top.qmz") + "||FO_COPY"};
    TdmqFileCopyDlg dialog(list);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    dialog.edtCopyTo->setFocus();
    dialog.edtCopyTo->setText(path("dst/top.qmz"));
    // Sends the events by hand, because the test needs press and release apart and control over
    // the repeat mark.
    const auto send = [](QWidget *to, QEvent::Type type, bool repeat) {
        QKeyEvent key(type, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"), repeat);
        QApplication::sendEvent(to, &key);
    };
    // A release of a key that went down elsewhere does nothing.
    send(dialog.edtCopyTo, QEvent::KeyRelease, false);
    QVERIFY(dialog.isVisible());
    // Held down, Enter does nothing yet: its repeats would reach the windows that OK opens. X
    // does not mark every half of a repeat as such.
    send(dialog.edtCopyTo, QEvent::KeyPress, false);
    // Two repeats of a held key, each a release followed at once by a press: first marked as a
    // repeat, then not. The unmarked release looks like a real one, and the press right after it
    // is what tells them apart.
    for (bool marked : {true, false}) {
        send(dialog.edtCopyTo, QEvent::KeyRelease, marked);
        send(dialog.edtCopyTo, QEvent::KeyPress, marked);
    }
    // Long enough for a delayed reaction to that unmarked release to show; the press after it must
    // have called it off.
    QTest::qWait(150);
    QVERIFY(dialog.isVisible());
    QVERIFY(!dialog.frmResult);
    send(dialog.edtCopyTo, QEvent::KeyRelease, false);
    // This release has no press after it, so it counts. The dialog may take a moment to be sure of
    // that, hence the wait.
    QTRY_VERIFY(!dialog.isVisible());
    QVERIFY(dialog.frmResult);
    QCOMPARE(list, QStringList{path("top.qmz") + "|" + path("dst/top.qmz") + "|FO_COPY"});

    // The progress dialog: a repeated Enter or Esc (held since the copy dialog) does not cancel.
    TdmqFileProgressDir progress;
    progress.show();
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
        send(&progress, type, true);
    QVERIFY(progress.isVisible());
    // A fresh press does cancel, and here it acts on the press, unlike Enter in the copy dialog.
    send(&progress, QEvent::KeyPress, false);
    QVERIFY(!progress.isVisible());
}

void tst_fileFinder::fileTypesAndRecentFilesShareTheSection()
{
    {
        IniFile ini(SettingsIniPath());
        // Both lists live in section MRU: recent files under bare numbers, file types under keys
        // such as FilesType0.
        ini.writeString("MRU", "0", path("top.qmz"));
        ini.writeString("MRU", "1", path("Upper.QMZ"));
        QVERIFY(ini.save());
    }
    // The path of Upper.QMZ stands in both lists on purpose: writing one list must not touch an
    // equal value in the other.
    WriteFileTypeList(SettingsIniPath(), {"*.qmz", path("Upper.QMZ")});
    {
        const IniFile ini(SettingsIniPath());
        QCOMPARE(ini.readString("MRU", "0"), path("top.qmz"));
        QCOMPARE(ini.readString("MRU", "1"), path("Upper.QMZ"));
    }
    QCOMPARE(ReadFileTypeList(SettingsIniPath()), (QStringList{"*.qmz", path("Upper.QMZ")}));

    // The main window's list reads and rewrites only its numbered keys.
    RecentFiles recent;
    {
        const IniFile ini(SettingsIniPath());
        recent.load(ini);
    }
    QCOMPARE(recent.items(), (QStringList{path("top.qmz"), path("Upper.QMZ")}));
    // Shortens the list to one entry, so that saving has to remove key 1 and not just overwrite
    // key 0.
    recent.clear();
    recent.add(path("top.qmz"));
    {
        IniFile ini(SettingsIniPath());
        recent.save(ini);
        QVERIFY(ini.save());
        QVERIFY(!ini.valueExists("MRU", "1"));
    }
    // Read once more after the other list was saved, to see that the clean-up of numbered keys
    // spared the file types.
    QCOMPARE(ReadFileTypeList(SettingsIniPath()), (QStringList{"*.qmz", path("Upper.QMZ")}));
}

void tst_fileFinder::settingsWriteFailureKeepsOldFile_data()
{
    QTest::addColumn<bool>("finder");
    QTest::newRow("finder closes") << true;
    QTest::newRow("copy dialog closes") << false;
}

void tst_fileFinder::settingsWriteFailureKeepsOldFile()
{
    QFETCH(bool, finder);
    {
        IniFile ini(SettingsIniPath());
        // Values that both dialogs would change on closing, the finder the path and the copy
        // dialog the file types.
        ini.writeString("MRUP", "0", "/old");
        ini.writeString("MRU", "FilesType0", "*.old");
        QVERIFY(ini.save());
    }
    const auto bytes = [] {
        QFile f(SettingsIniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Read as raw bytes after the save and before the limit, so that even a partly written file
    // would differ.
    const QByteArray before = bytes();
    {
        // Declared before the dialogs, so it is in force through their closing and destruction,
        // and it ends with this block, before the checks read the file.
        FileSizeLimit full(64);   // less than the settings file needs
        if (finder) {
            TdmqFileFind dialog({});
            dialog.show();
            dialog.close();
        } else {
            QStringList list{path("top.qmz") + "||FO_COPY"};
            TdmqFileCopyDlg dialog(list);
            dialog.edtFilesType->setEditText("*.new");
            dialog.btnCancel->click();
        }
    }
    QCOMPARE(bytes(), before);
    // The failure is told once and does not keep the dialog from closing.
    QCOMPARE(m_box->count(), 1);
    QCOMPARE(m_box->last().title, QString("The settings could not be saved"));
    QVERIFY2(m_box->last().text.startsWith(SettingsIniPath() + " cannot be written"), qPrintable(m_box->last().text));
    // Hidden names are listed too, since a temporary file may start with a dot. The settings file
    // has to be the sole entry.
    QCOMPARE(QDir(QFileInfo(SettingsIniPath()).path()).entryList(QDir::Files | QDir::Hidden),
             QStringList{QFileInfo(SettingsIniPath()).fileName()});   // no temporary left
}

// The mount namespace in g_ownMounts is taken while statics are initialised, so before this main
// function creates the application and any threads.
QTEST_MAIN(tst_fileFinder)
#include "tst_fileFinder.moc"
