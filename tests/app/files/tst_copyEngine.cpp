/*
 * Runs Copy, Move and Delete on real files in a temporary folder and checks what ends up on disk
 * and which message boxes came up. Most tests lay out files with write(), pass lines of the form
 * source|target|FO_OPER to run(), and compare through read(), leftovers() and the scripted
 * presenter. run() counts the totals, starts a TCopyFilesThread and waits until that object is
 * destroyed. The last tests call RunFileOperation instead, so the progress windows take part.
 * init() and cleanup() renew the folder and the presenter each time, but the rename hook outlives
 * a test, so whoever sets it must reset it.
 */
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <QTimer>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/FileFixture.h"
#include "tests/support/ScriptedMessageBox.h"
#include "app/files/dqFileOperationList.h"
#include "app/files/dqFileProgressDir.h"
#include "app/files/dqFileProgressThread.h"
#include "platform/files/FileNameBytes.h"
#include "platform/desktop/FileTransfer.h"

namespace {
// Answers each box through a function, for answers that act on the program as well.
class CallbackPresenter : public MessageBoxPresenter
{
public:
    // Keeps the presenter that was active before, so that the destructor can put it back.
    explicit CallbackPresenter(std::function<int(const MessageBoxRequest &)> fn)
        : m_fn(std::move(fn)), m_previous(setMessageBoxPresenter(this)) {}
    // Instances must go in the reverse order of their creation. As a local in a test this one goes
    // before cleanup() deletes m_box, so the pointer it restores is still alive.
    ~CallbackPresenter() override { setMessageBoxPresenter(m_previous); }
    int present(const MessageBoxRequest &request) override { return m_fn(request); }

private:
    // Declared before m_previous on purpose: members are initialised in this order, so the
    // function is in place before the object is registered as the presenter.
    std::function<int(const MessageBoxRequest &)> m_fn;
    MessageBoxPresenter *m_previous;
};
}

// The copy engine: what Copy, Move and Delete do to files, the questions on the way, and that no
// answer, cancel or failure loses a file.
class tst_copyEngine : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void copyNewFileLeavesNoTemporary();
    void copyIntoOwnFolderNamesCopies();
    // A slot ending in _data fills the table for the test of the same name, which then runs once
    // for each row.
    void overwriteQuestion_data();
    void overwriteQuestion();
    void severalLinesGoIntoTargetFolder();
    void folderCopyKeepsLinksAsLinks();
    void folderIntoItselfRefused_data();
    void folderIntoItselfRefused();
    void archiveTargetDoesNothing();
    void cancelDuringLargeCopyKeepsOldTarget();
    void failingCopyIsReported();
    void sideFileNamesAreNotTaken_data();
    void sideFileNamesAreNotTaken();
    void progressComesAtTheScreensPace();

    void moveRenamesAndRemovesSourceTree();
    void moveOntoItselfMakesCopyName();
    void moveReadOnlyAnsweredNoCopiesInstead();
    void moveOverwriteCancelStops();
    void moveAcrossFileSystemsLosesNothing();
    void moveWhenRenameCrossesDevices();

    void deleteAsksForReadOnlyAndKeepsIt();
    void deleteDoesNotFollowLinks();
    void rawNamesInFolders_data();
    void rawNamesInFolders();

    void runFileOperationThroughDialog();
    void backgroundWindowTakesOver();
    void cancelButtonStopsTheWork();
    void notEnoughSpaceRefusesCopy();

private:
    QString path(const QString &rel) const { return m_dir->path() + QLatin1Char('/') + rel; }
    void write(const QString &file, const QByteArray &data);
    QByteArray read(const QString &file) const;
    // The mode goes to the worker unchanged. The copy tests expect 1 to leave the target read-only
    // and 99 to leave it writable; the delete tests pass 511.
    void run(const QString &oper, const QStringList &list, int mode = 99);
    QStringList leftovers(const QString &folder) const;

    // Both pointers are owned by the fixture: made in init(), deleted in cleanup(), and valid only
    // between the two.
    QTemporaryDir *m_dir = nullptr;
    ScriptedMessageBoxPresenter *m_box = nullptr;
};

// Qt Test calls this before each test function and before each data row, so box counts start anew
// and files of an earlier row cannot answer for a later one.
void tst_copyEngine::init()
{
    m_dir = new QTemporaryDir;
    QVERIFY(m_dir->isValid());
    m_box = new ScriptedMessageBoxPresenter;
}

void tst_copyEngine::cleanup()
{
    delete m_box;
    // Read-only entries must not stop the clean-up.
    QDirIterator it(m_dir->path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    // Removing an entry needs write permission on its folder, and some tests take that away, so
    // the modes are reset before the tree is removed.
    while (it.hasNext()) {
        const QString p = it.next();
        // chmod acts on what a link points to, not on the link, so links are left out; removing
        // them does not depend on their own mode.
        if (!FileTransfer::isSymLink(p))
            ::chmod(QFile::encodeName(p).constData(), 0755);
    }
    RemoveTree(m_dir->path());   // names that are not UTF-8 too
    delete m_dir;
}

// Makes missing parent folders and replaces an existing file. The data is flushed when f goes out
// of scope, so the file is complete on return. A failing QVERIFY marks the test as failed but
// leaves only this helper, not the calling test.
void tst_copyEngine::write(const QString &file, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(file).path());
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// A file that cannot be opened gives the marker "<missing>", while an empty file gives an empty
// array, so a comparison tells the two apart. Links are followed to their target.
QByteArray tst_copyEngine::read(const QString &file) const
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Carries one operation through to its end. When it returns normally the worker object is gone, so
// the disk and the box count can be checked without further waiting.
void tst_copyEngine::run(const QString &oper, const QStringList &list, int mode)
{
    qint64 bytes = 0, files = 0;
    CountOperationTotals(list, bytes, files);
    QPointer<TCopyFilesThread> worker = new TCopyFilesThread(oper, list, mode, bytes, files);
    // Connected before start(), while the pointer is surely valid; the worker is not deleted here
    // but goes away by itself when it has finished.
    QSignalSpy gone(worker.data(), &QObject::destroyed);
    worker->start();
    // wait() runs an event loop in this thread, so events sent to it are still handled while the
    // worker is busy. After 30 seconds without the signal the test fails.
    QVERIFY(gone.wait(30000));
}

// Side files look like .a.qmz.part-1-abcdef. The leading dot makes them hidden, so without
// QDir::Hidden the list would be empty whatever was left behind. Subfolders are not searched.
QStringList tst_copyEngine::leftovers(const QString &folder) const
{
    return QDir(folder).entryList(QStringList{QStringLiteral("*.part-*")}, QDir::Files | QDir::Hidden);
}

// ---------------------------------------------------------------------------------------------

void tst_copyEngine::copyNewFileLeavesNoTemporary()
{
    write(path("src/a.qmz"), "data");
    QDir().mkpath(path("dst"));
    // Mode 1 must make the copy read-only and must not touch the source, which is why both are
    // checked below.
    run("Copy", {path("src/a.qmz") + "|" + path("dst/a.qmz") + "|FO_COPY"}, 1);
    QCOMPARE(read(path("dst/a.qmz")), QByteArray("data"));
    QVERIFY(FileTransfer::isReadOnly(path("dst/a.qmz")));
    QVERIFY(!FileTransfer::isReadOnly(path("src/a.qmz")));
    QVERIFY(leftovers(path("dst")).isEmpty());
    QCOMPARE(m_box->count(), 0);
}

void tst_copyEngine::copyIntoOwnFolderNamesCopies()
{
    write(path("a.qmz"), "data");
    const QString line = path("a.qmz") + "|" + path("a.qmz") + "|FO_COPY";
    // Each run asks once, which adds up to three boxes. The first finds "(copy)" free, the second
    // goes on to "(copy1)" and the third to "(copy2)". No answer is queued, so the test relies on
    // the presenter's own answer being Yes.
    run("Copy", {line});
    run("Copy", {line});
    run("Copy", {line});
    QCOMPARE(read(path("a(copy).qmz")), QByteArray("data"));
    QCOMPARE(read(path("a(copy1).qmz")), QByteArray("data"));
    QCOMPARE(read(path("a(copy2).qmz")), QByteArray("data"));
    QCOMPARE(m_box->count(), 3);
    QCOMPARE(m_box->last().title, "Copy file " + path("a.qmz"));
    QCOMPARE(m_box->last().text, "Do you want create a copy of " + path("a.qmz") + " file?");
    // Copy offers no Cancel here, unlike the same question for Move in
    // moveOntoItselfMakesCopyName().
    QCOMPARE(m_box->last().buttons, TMsgDlgButtons(mbYes | mbNo));
    QCOMPARE(m_box->last().dlgType, mtConfirmation);
}

void tst_copyEngine::overwriteQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("mode");
    // What dst/a.txt must hold afterwards. The rows with a folder as target return before this is
    // compared.
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("readOnly");
    QTest::addColumn<QString>("oper");
    QTest::addColumn<bool>("folder");   // the target is a folder: refused without a question
    QTest::newRow("yes replaces") << int(mrYes) << 99 << QByteArray("new") << false << "Copy" << false;
    // No and Esc both keep the old content and differ only in the mode: after No the old target
    // still becomes read-only, after Esc it is left alone.
    QTest::newRow("no keeps, mode 1 still applies") << int(mrNo) << 1 << QByteArray("old") << true << "Copy" << false;
    QTest::newRow("esc skips the mode too") << int(mrCancel) << 1 << QByteArray("old") << false << "Copy" << false;
    QTest::newRow("copy onto a folder") << int(mrYes) << 99 << QByteArray("<missing>") << false << "Copy" << true;
    QTest::newRow("move onto a folder") << int(mrYes) << 99 << QByteArray("<missing>") << false << "Move" << true;
}

void tst_copyEngine::overwriteQuestion()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, readOnly);
    QFETCH(int, answer);
    QFETCH(int, mode);
    QFETCH(QString, oper);
    QFETCH(bool, folder);
    write(path("src/a.txt"), "new");
    // In the folder rows a file is written below dst/a.txt, and since write() makes the parents,
    // a.txt itself becomes a folder.
    write(path(folder ? "dst/a.txt/inside.txt" : "dst/a.txt"), "old");
    m_box->queueAnswer(answer);
    run(oper, {path("src/a.txt") + "|" + path("dst/a.txt") + "|FO_" + oper.toUpper()}, mode);
    if (folder) {
        // Only the failure is told; the folder and the file stay as they were.
        QCOMPARE(m_box->count(), 1);
        QCOMPARE(m_box->last().title, "Not all files were " + QString(oper == "Copy" ? "copied" : "moved"));
        // The expected text is built from EISDIR at run time, so the check does not depend on the
        // language of the system messages.
        QVERIFY2(m_box->last().text.contains("(" + qt_error_string(EISDIR) + ")"), qPrintable(m_box->last().text));
        QCOMPARE(read(path("dst/a.txt/inside.txt")), QByteArray("old"));
        QCOMPARE(read(path("src/a.txt")), QByteArray("new"));
        return;
    }
    QCOMPARE(read(path("dst/a.txt")), content);
    QCOMPARE(FileTransfer::isReadOnly(path("dst/a.txt")), readOnly);
    QCOMPARE(m_box->count(), 1);
    QCOMPARE(m_box->last().title, "Copy file " + path("dst/a.txt"));
    QCOMPARE(m_box->last().text, "Do you want overwrite " + path("dst/a.txt") + " file?");
    QCOMPARE(m_box->last().defaultResult, int(mrYes));
    QVERIFY(leftovers(path("dst")).isEmpty());
}

void tst_copyEngine::severalLinesGoIntoTargetFolder()
{
    write(path("src/a.txt"), "a");
    write(path("src/b.txt"), "b");
    QDir().mkpath(path("dst"));
    run("Copy", {path("src/a.txt") + "|" + path("dst/*.*") + "|FO_COPY",
                 path("src/b.txt") + "|" + path("dst/*.*") + "|FO_COPY"});
    QCOMPARE(read(path("dst/a.txt")), QByteArray("a"));
    QCOMPARE(read(path("dst/b.txt")), QByteArray("b"));
}

void tst_copyEngine::folderCopyKeepsLinksAsLinks()
{
    write(path("outside/secret.txt"), "outside");
    write(path("src/sub/deep.txt"), "deep");
    write(path("src/.hidden"), "h");
    // One link with an absolute target to a folder outside the tree, and one with a relative
    // target inside it. Following the first would copy outside/secret.txt as well.
    QVERIFY(QFile::link(path("outside"), path("src/linkdir")));
    QVERIFY(QFile::link("sub/deep.txt", path("src/rel")));
    run("Copy", {path("src") + "|" + path("dst/") + "|FO_COPY"});
    QCOMPARE(read(path("dst/sub/deep.txt")), QByteArray("deep"));
    QCOMPARE(read(path("dst/.hidden")), QByteArray("h"));
    QVERIFY(FileTransfer::isSymLink(path("dst/linkdir")));
    QCOMPARE(QFile::symLinkTarget(path("dst/linkdir")), path("outside"));
    QVERIFY(FileTransfer::isSymLink(path("dst/rel")));
    // A relative target is resolved from the folder that holds the link, so "sub/deep.txt" leads
    // from dst/rel to dst/sub/deep.txt.
    QCOMPARE(read(path("dst/rel")), QByteArray("deep"));
}

void tst_copyEngine::folderIntoItselfRefused_data()
{
    QTest::addColumn<QString>("oper");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("title");
    QTest::newRow("copy below") << "Copy" << "src/sub/new/" << "You cannot copy directory to its own subdirectory!";
    QTest::newRow("copy same") << "Copy" << "src/" << "You cannot copy directory to its own subdirectory!";
    QTest::newRow("move below") << "Move" << "src/sub/new/" << "You cannot move to its own subdirectory.";
    // alias is a link to src, so alias/new/ is really src/new/. Comparing the paths as text would
    // not notice this; the links have to be resolved first.
    QTest::newRow("copy through a link") << "Copy" << "alias/new/" << "You cannot copy directory to its own subdirectory!";
}

void tst_copyEngine::folderIntoItselfRefused()
{
    QFETCH(QString, title);
    QFETCH(QString, oper);
    QFETCH(QString, target);
    write(path("src/sub/a.txt"), "a");
    QVERIFY(QFile::link(path("src"), path("alias")));
    run(oper, {path("src") + "|" + path(target) + "|FO_" + oper.toUpper()});
    QCOMPARE(m_box->count(), 1);
    QCOMPARE(m_box->last().title, title);
    QCOMPARE(m_box->last().buttons, TMsgDlgButtons(mbOK));
    QVERIFY(!QFileInfo::exists(path("src/sub/new")));
    QCOMPARE(read(path("src/sub/a.txt")), QByteArray("a"));
    // The link row would create src/new, which the check for src/sub/new does not cover. The
    // listing must therefore show sub and nothing else.
    QCOMPARE(QDir(path("src")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"sub"});
}

void tst_copyEngine::archiveTargetDoesNothing()
{
    write(path("a.txt"), "a");
    // A real folder with an archive's name, in the middle of the path and with its extension in
    // capitals. A test of the last part only, or of lower case only, would let the copy through.
    QDir().mkpath(path("backup.ZIP/in"));
    run("Copy", {path("a.txt") + "|" + path("backup.ZIP/in/a.txt") + "|FO_COPY"});
    QVERIFY(!QFileInfo::exists(path("backup.ZIP/in/a.txt")));
    // Not silent: the user learns that nothing was written.
    QCOMPARE(m_box->count(), 1);
    QCOMPARE(m_box->last().kind, MessageBoxRequest::Info);
    QVERIFY(m_box->last().text.contains("backup.ZIP"));
}

void tst_copyEngine::cancelDuringLargeCopyKeepsOldTarget()
{
    write(path("dst/big.bin"), "old target");
    {
        // The inner block closes the file, so all of it is on disk before the totals are counted.
        QFile f(path("src/big.bin"));
        QDir().mkpath(path("src"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 96 blocks of 1 MiB make 100663296 bytes, enough for the copy to report progress before
        // it is done, which is where the cancel takes effect.
        const QByteArray block(1 << 20, 'x');
        for (int i = 0; i < 96; ++i)
            f.write(block);
    }
    const QStringList list{path("src/big.bin") + "|" + path("dst/big.bin") + "|FO_COPY"};
    qint64 bytes = 0, files = 0;
    CountOperationTotals(list, bytes, files);
    // Started by hand and not through run(), because the callback below needs the worker to cancel
    // it.
    QPointer<TCopyFilesThread> worker = new TCopyFilesThread("Copy", list, 99, bytes, files);
    // Yes to the overwrite, and Cancel pressed at once: the copy stops at its first progress.
    int asked = 0;
    CallbackPresenter box([&](const MessageBoxRequest &) {
        ++asked;
        worker->SetCancel();
        return int(mrYes);
    });
    QSignalSpy gone(worker.data(), &QObject::destroyed);
    worker->start();
    QVERIFY(gone.wait(30000));
    QCOMPARE(asked, 1);   // the question; a cancel is no failure
    // The new data may go only into a side file until it is complete. After the cancel the old
    // target must be whole and the side file removed.
    QCOMPARE(read(path("dst/big.bin")), QByteArray("old target"));
    QVERIFY(leftovers(path("dst")).isEmpty());
}

void tst_copyEngine::failingCopyIsReported()
{
    write(path("src/a.txt"), "a");
    write(path("src/b.txt"), "b");
    QDir().mkpath(path("locked"));
    QString target = path("locked/");
    // Without write permission the folder can still be entered and listed, but no file can be made
    // in it. For root that permission does not count.
    if (::geteuid() == 0)
        target = path("vanished/");   // root writes into read-only folders: use a folder that is gone
    else
        QVERIFY(QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::ExeOwner));
    run("Copy", {path("src/a.txt") + "|" + target + "*.*|FO_COPY", path("src/b.txt") + "|" + target + "*.*|FO_COPY"});
    // The first failure does not stop the second line, and both are gathered into one box at the
    // end instead of one box per file.
    QCOMPARE(m_box->count(), 1);
    QCOMPARE(m_box->last().kind, MessageBoxRequest::Info);
    QCOMPARE(m_box->last().title, QString("Not all files were copied"));
    QVERIFY(m_box->last().text.contains("Could not copy " + path("src/a.txt")));
    QVERIFY(m_box->last().text.contains("Could not copy " + path("src/b.txt")));
    QCOMPARE(read(path("src/a.txt")), QByteArray("a"));
}

void tst_copyEngine::sideFileNamesAreNotTaken_data()
{
    // A file under the name form of the side files could be removed by a later sweep as abandoned.
    QTest::addColumn<QString>("oper");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    // The first two rows get the reserved form from the source's name, the third from a target
    // written out in the line, so both ways of forming the final name are covered.
    QTest::newRow("copy keeping the name") << "Copy" << "src/.a.qmz.part-1-abcdef" << "dst/*.*";
    QTest::newRow("move keeping the name") << "Move" << "src/.a.qmz.part-1-abcdef" << "dst/*.*";
    QTest::newRow("copy to such a name") << "Copy" << "src/a.qmz" << "dst/.a.qmz.part-1-abcdef";
}

void tst_copyEngine::sideFileNamesAreNotTaken()
{
    QFETCH(QString, oper);
    QFETCH(QString, source);
    QFETCH(QString, target);
    write(path(source), "data");
    QDir().mkpath(path("dst"));
    // "*.*" takes each source's name when there are several lines.
    const QString line = path(source) + "|" + path(target) + "|FO_" + oper.toUpper();
    // The same line is given twice only to make it a list of several lines. Both are refused, yet
    // one box is expected.
    run(oper, target.endsWith("*.*") ? QStringList{line, line} : QStringList{line});
    QCOMPARE(m_box->count(), 1);
    QVERIFY2(m_box->last().text.contains("the name has the form of an unfinished file of this program"),
             qPrintable(m_box->last().text));
    // The refused name begins with a dot, so the listing has to include hidden entries to prove
    // that the folder is empty.
    QCOMPARE(QDir(path("dst")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(read(path(source)), QByteArray("data"));
}

// ---------------------------------------------------------------------------------------------

// Many small files do not flood the window: the progress it shows comes at most every 40 ms.
void tst_copyEngine::progressComesAtTheScreensPace()
{
    // 600 files of 100 to 699 bytes: far more steps than may be shown one by one.
    for (int i = 0; i < 600; ++i)
        write(path(QStringLiteral("src/f%1").arg(i)), QByteArray(100 + i, 'x'));
    const QStringList list{path("src") + "|" + path("dst") + "|FO_COPY"};
    qint64 bytes = 0, files = 0;
    CountOperationTotals(list, bytes, files);
    QPointer<TCopyFilesThread> worker = new TCopyFilesThread("Copy", list, 99, bytes, files);
    QElapsedTimer clock;
    clock.start();
    QList<qint64> shownAt;
    // With this as the context object the lambda runs in the test's own thread, so shownAt and
    // clock need no lock even if the signal comes from the worker.
    connect(worker.data(), &TCopyFilesThread::progressShown, this, [&] { shownAt << clock.elapsed(); });
    QSignalSpy gone(worker.data(), &QObject::destroyed);
    worker->start();
    QVERIFY(gone.wait(30000));
    QCOMPARE(QDir(path("dst")).count(), QDir(path("src")).count());
    // Without this check an empty list would pass, since the loop below would have nothing to
    // compare.
    QVERIFY(!shownAt.isEmpty());
    // The limit of 35 ms leaves 5 ms below the 40 ms pace for inexact timing: updates at 100 and
    // 136 ms pass, at 100 and 134 ms they fail.
    for (qsizetype i = 1; i < shownAt.size(); ++i)
        QVERIFY2(shownAt[i] - shownAt[i - 1] >= 35, qPrintable(QStringLiteral("shown at %1 and %2 ms").arg(shownAt[i - 1]).arg(shownAt[i])));
}

void tst_copyEngine::moveRenamesAndRemovesSourceTree()
{
    write(path("src/sub/deep.txt"), "deep");
    write(path("src/top.txt"), "top");
    // The target folder does not exist yet, so nothing has to be asked. Afterwards the source
    // folder itself must be gone too, not only its files.
    run("Move", {path("src") + "|" + path("dst/") + "|FO_MOVE"});
    QCOMPARE(read(path("dst/sub/deep.txt")), QByteArray("deep"));
    QCOMPARE(read(path("dst/top.txt")), QByteArray("top"));
    QVERIFY(!QFileInfo::exists(path("src")));
    QCOMPARE(m_box->count(), 0);
}

void tst_copyEngine::moveOntoItselfMakesCopyName()
{
    write(path("a.qmz"), "data");
    write(path("b.qmz"), "b");
    write(path("b(copy).qmz"), "taken");
    // Source and target are the same file, so the move ends as a rename to the copy name:
    // a(copy).qmz appears and a.qmz disappears.
    run("Move", {path("a.qmz") + "|" + path("a.qmz") + "|FO_MOVE"});
    QCOMPARE(read(path("a(copy).qmz")), QByteArray("data"));
    QVERIFY(!QFileInfo::exists(path("a.qmz")));
    QCOMPARE(m_box->last().title, "Move file " + path("a.qmz"));
    QCOMPARE(m_box->last().text, "Do you want move as copy of " + path("a.qmz") + " file?");
    QCOMPARE(m_box->last().buttons, TMsgDlgButtons(mbYes | mbNo | mbCancel));
    // A taken "(copy)" name goes on to the numbered ones.
    run("Move", {path("b.qmz") + "|" + path("b.qmz") + "|FO_MOVE"});
    QCOMPARE(read(path("b(copy1).qmz")), QByteArray("b"));
    QCOMPARE(read(path("b(copy).qmz")), QByteArray("taken"));
}

void tst_copyEngine::moveReadOnlyAnsweredNoCopiesInstead()
{
    write(path("src/a.txt"), "a");
    QVERIFY(FileTransfer::setReadOnly(path("src/a.txt"), true));
    QDir().mkpath(path("dst"));
    // The No refers to deleting the source, not to the whole move: the target is still written and
    // the source stays, so the file then exists twice.
    m_box->queueAnswer(mrNo);
    run("Move", {path("src/a.txt") + "|" + path("dst/a.txt") + "|FO_MOVE"});
    QCOMPARE(m_box->last().title, QString("Read-only file"));
    QCOMPARE(m_box->last().text, "File " + path("src/a.txt") + " is read-only. Do you want delete file?");
    QCOMPARE(read(path("src/a.txt")), QByteArray("a"));
    QCOMPARE(read(path("dst/a.txt")), QByteArray("a"));
}

void tst_copyEngine::moveOverwriteCancelStops()
{
    write(path("src/a.txt"), "new a");
    write(path("src/b.txt"), "new b");
    write(path("dst/a.txt"), "old a");
    // Cancel at the first question ends the whole list. b.txt has no conflict in dst and would
    // otherwise be moved without a question.
    m_box->queueAnswer(mrCancel);
    run("Move", {path("src/a.txt") + "|" + path("dst/*.*") + "|FO_MOVE",
                 path("src/b.txt") + "|" + path("dst/*.*") + "|FO_MOVE"});
    // The cancel is not reported as a failure, so the question remains the only box.
    QCOMPARE(m_box->count(), 1);
    QCOMPARE(read(path("dst/a.txt")), QByteArray("old a"));
    QCOMPARE(read(path("src/a.txt")), QByteArray("new a"));
    QCOMPARE(read(path("src/b.txt")), QByteArray("new b"));
    QVERIFY(!QFileInfo::exists(path("dst/b.txt")));
}

void tst_copyEngine::moveAcrossFileSystemsLosesNothing()
{
    const QString shm = QStringLiteral("/dev/shm");
    // The move has to cross file systems to test anything here; within one it could be done by a
    // rename.
    if (!QFileInfo(shm).isWritable() || FileTransfer::fileSystemOf(shm) == FileTransfer::fileSystemOf(m_dir->path()))
        QSKIP("no second file system here; moveWhenRenameCrossesDevices covers the path");
    // cleanup() knows only m_dir. This folder is removed by its own destructor when the test ends,
    // also after a failed check.
    QTemporaryDir other(shm + "/tst_copyEngine-XXXXXX");
    QVERIFY(other.isValid());
    write(path("src/sub/a.txt"), "a");
    write(path("src/b.txt"), QByteArray(3 << 20, 'b'));
    write(other.path() + "/dst/b.txt", "old b");
    run("Move", {path("src") + "|" + other.path() + "/dst/|FO_MOVE"});   // the overwrite: Yes
    QCOMPARE(read(other.path() + "/dst/sub/a.txt"), QByteArray("a"));
    QCOMPARE(read(other.path() + "/dst/b.txt"), QByteArray(3 << 20, 'b'));
    QVERIFY(!QFileInfo::exists(path("src")));
    QVERIFY(leftovers(other.path() + "/dst").isEmpty());
}

namespace {
// Fails the way rename() does between two file systems and leaves the files alone, so a move has
// to copy the data and then remove the source even inside one folder tree.
int crossDeviceRename(const char *, const char *)
{
    errno = EXDEV;
    return -1;
}
}

void tst_copyEngine::moveWhenRenameCrossesDevices()
{
    write(path("src/a.txt"), "a");
    write(path("dst/a.txt"), "old");
    FileTransfer::setRenameFunctionForTests(crossDeviceRename);
    run("Move", {path("src/a.txt") + "|" + path("dst/a.txt") + "|FO_MOVE"});
    // Reset before the checks, because a failing QCOMPARE returns at once and would leave the hook
    // set for later tests.
    FileTransfer::setRenameFunctionForTests(nullptr);
    QCOMPARE(read(path("dst/a.txt")), QByteArray("a"));
    QVERIFY(!QFileInfo::exists(path("src/a.txt")));
    QVERIFY(leftovers(path("dst")).isEmpty());

    // A source that cannot be removed afterwards stays, and that is reported.
    write(path("src2/b.txt"), "b");
    QDir().mkpath(path("dst2"));
    // Root can remove files from a read-only folder, so the failure could not be brought about.
    if (::geteuid() != 0) {
        QVERIFY(QFile::setPermissions(path("src2"), QFile::ReadOwner | QFile::ExeOwner));
        FileTransfer::setRenameFunctionForTests(crossDeviceRename);
        run("Move", {path("src2/b.txt") + "|" + path("dst2/b.txt") + "|FO_MOVE"});
        FileTransfer::setRenameFunctionForTests(nullptr);
        // The copy has succeeded and only the removal fails, so the file must exist in both
        // places: a duplicate is acceptable, a loss is not.
        QCOMPARE(read(path("src2/b.txt")), QByteArray("b"));
        QCOMPARE(read(path("dst2/b.txt")), QByteArray("b"));
        // last() is needed because the overwrite question of the first part is in the same
        // presenter.
        QCOMPARE(m_box->last().title, QString("Not all files were moved"));
    }
}

// ---------------------------------------------------------------------------------------------

void tst_copyEngine::deleteAsksForReadOnlyAndKeepsIt()
{
    write(path("tree/sub/keep.txt"), "keep");
    write(path("tree/sub/go.txt"), "go");
    write(path("tree/top.txt"), "top");
    QVERIFY(FileTransfer::setReadOnly(path("tree/sub/keep.txt"), true));
    m_box->queueAnswer(mrNo);
    // A delete has no target, so the field between the two bars is empty.
    run("Delete", {path("tree") + "||FO_DELETE"}, 511);
    QCOMPARE(m_box->count(), 1);   // the question only: the folders kept for the file are no failure
    // The question gives only the file name here, while the one for a move gives the full path.
    QCOMPARE(m_box->last().text, QString("File keep.txt is read-only. Do you want delete file?"));
    QCOMPARE(read(path("tree/sub/keep.txt")), QByteArray("keep"));
    QVERIFY(!QFileInfo::exists(path("tree/sub/go.txt")));
    QVERIFY(!QFileInfo::exists(path("tree/top.txt")));

    // What remains is keep.txt and the two folders above it. With Yes the file goes, and then the
    // emptied folders can go as well.
    m_box->queueAnswer(mrYes);
    run("Delete", {path("tree") + "||FO_DELETE"}, 511);
    QVERIFY(!QFileInfo::exists(path("tree")));
}

void tst_copyEngine::deleteDoesNotFollowLinks()
{
    write(path("outside/precious.txt"), "precious");
    write(path("tree/a.txt"), "a");
    // The link itself has to be deleted with the tree, but the folder it points to must not be
    // entered.
    QVERIFY(QFile::link(path("outside"), path("tree/link")));
    run("Delete", {path("tree") + "||FO_DELETE"}, 511);
    QVERIFY(!FileTransfer::entryExists(path("tree")));
    QCOMPARE(read(path("outside/precious.txt")), QByteArray("precious"));
}

void tst_copyEngine::rawNamesInFolders_data()
{
    QTest::addColumn<QString>("oper");
    QTest::addColumn<QByteArrayList>("present");
    QTest::addColumn<QByteArrayList>("gone");
    // A hex escape takes in every hex digit that follows. Here a slash, a dot or the end of the
    // string stops it; a letter from a to f directly after it would change the byte.
    const QByteArrayList source{"tree\xFF/in\xE9.txt", "tree\xFF/sub\xFE/deep\xFD"};
    const QByteArrayList copied{"dst/tree\xFF/in\xE9.txt", "dst/tree\xFF/sub\xFE/deep\xFD"};
    QTest::newRow("copy") << "Copy" << source + copied << QByteArrayList{};
    // After a move or a delete the folder must be gone too, so it is listed in addition to its
    // files.
    QTest::newRow("move") << "Move" << copied << source + QByteArrayList{"tree\xFF"};
    QTest::newRow("move across file systems") << "Move across" << copied << source + QByteArrayList{"tree\xFF"};
    QTest::newRow("delete") << "Delete" << QByteArrayList{} << source + QByteArrayList{"tree\xFF"};
}

void tst_copyEngine::rawNamesInFolders()
{
    QFETCH(QString, oper);
    QFETCH(QByteArrayList, present);
    QFETCH(QByteArrayList, gone);
    // "Move across" exists only in this table: it is an ordinary Move with the failing rename in
    // place.
    if (oper == "Move across") {
        oper = "Move";
        FileTransfer::setRenameFunctionForTests(crossDeviceRename);
    }
    // The checks below return from the function when they fail. The guard resets the hook on those
    // paths as well.
    const auto restore = qScopeGuard([] { FileTransfer::setRenameFunctionForTests(nullptr); });
    // Names that are not UTF-8 are made and checked through their bytes.
    const QByteArray root = QFile::encodeName(m_dir->path()) + '/';
    // Parents come first, since mkdir() makes one level only.
    for (const QByteArray folder : {"tree\xFF", "tree\xFF/sub\xFE", "dst"})
        QCOMPARE(::mkdir((root + folder).constData(), 0700), 0);
    for (const QByteArray file : {"tree\xFF/in\xE9.txt", "tree\xFF/sub\xFE/deep\xFD"}) {
        const int fd = ::open((root + file).constData(), O_CREAT | O_WRONLY, 0600);
        QVERIFY(fd >= 0);
        // Four bytes go into each file, and the same size is expected after the operation, so an
        // entry created without its data is noticed.
        QCOMPARE(::write(fd, "data", 4), ssize_t(4));
        ::close(fd);
    }
    const QString tree = FileNameBytes::decode(root + "tree\xFF");
    // QChar(0xDCFF) is 0xDC00 plus the byte 0xFF, a lone surrogate that stands for a byte which is
    // not valid UTF-8. The target is therefore the folder whose bytes are dst/tree followed by
    // 0xFF.
    const QString line = oper == "Delete" ? tree + "||FO_DELETE" : tree + "|" + path("dst/tree") + QChar(0xDCFF) + "/|FO_" + oper.toUpper();
    run(oper, {line}, oper == "Delete" ? 511 : 99);
    struct stat st;
    for (const QByteArray &p : present) {
        // lstat() gets the raw bytes, so the check does not pass through the name conversion that
        // is being tested.
        QVERIFY2(::lstat((root + p).constData(), &st) == 0, p.constData());
        if (S_ISREG(st.st_mode))
            QCOMPARE(qint64(st.st_size), qint64(4));
    }
    for (const QByteArray &p : gone)
        QVERIFY2(::lstat((root + p).constData(), &st) != 0, p.constData());
    QCOMPARE(m_box->count(), 0);   // nothing failed
}

// ---------------------------------------------------------------------------------------------

void tst_copyEngine::runFileOperationThroughDialog()
{
    write(path("src/a.txt"), "a");
    write(path("src/b.txt"), "b");
    QDir().mkpath(path("dst"));
    QVERIFY(RunFileOperation({path("src/a.txt") + "|" + path("dst/*.*") + "|FO_COPY",
                              path("src/b.txt") + "|" + path("dst/*.*") + "|FO_COPY"},
                             "Copy", 99));
    // Read right after the call, without retrying: unless the work is sent to the background,
    // RunFileOperation must not return before the files are there.
    QCOMPARE(read(path("dst/a.txt")), QByteArray("a"));
    QCOMPARE(read(path("dst/b.txt")), QByteArray("b"));
    // Nothing is left on the screen.
    QTRY_VERIFY(QApplication::topLevelWidgets().isEmpty()
                || std::none_of(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
                                [](QWidget *w) { return w->isVisible(); }));
}

void tst_copyEngine::backgroundWindowTakesOver()
{
    write(path("src/a.txt"), "new");
    write(path("dst/a.txt"), "old");
    // While the overwrite question is up, the user sends the work to the background.
    QPointer<TdmqFileProgressBG> background;
    bool sawBackground = false;
    CallbackPresenter box([&](const MessageBoxRequest &) {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TdmqFileProgressDir *>(w); d && d->isVisible()) {
                // Pictures are saved only when QM_SCREENSHOTS is set; the checks do not depend on
                // them.
                if (!qEnvironmentVariableIsEmpty("QM_SCREENSHOTS"))
                    d->grab().save("/tmp/copy-progress.png");
                d->btnBackgraund->click();
            }
        // The widgets are listed again because the background window may exist only since the
        // click above.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *b = qobject_cast<TdmqFileProgressBG *>(w))
                background = b;
        // Noted while the question is still open, because the window is gone by the end of the
        // test and could not be asked then.
        sawBackground = !background.isNull() && background->isVisible();
        if (background && !qEnvironmentVariableIsEmpty("QM_SCREENSHOTS"))
            background->grab().save("/tmp/copy-background.png");
        return int(mrYes);
    });
    RunFileOperation({path("src/a.txt") + "|" + path("dst/a.txt") + "|FO_COPY"}, "Copy", 99);
    QVERIFY(sawBackground);
    // With the work in the background the call may return before the copy is finished, so the
    // content is polled.
    QTRY_COMPARE(read(path("dst/a.txt")), QByteArray("new"));
    // The worker closes the background window when it is done.
    QTRY_VERIFY(background.isNull());
}

void tst_copyEngine::cancelButtonStopsTheWork()
{
    write(path("src/a.txt"), "new a");
    write(path("src/b.txt"), "new b");
    write(path("dst/a.txt"), "old a");
    // Cancel pressed while the overwrite question is up; the worker still gets its Yes.
    CallbackPresenter box([&](const MessageBoxRequest &) {
        // Escape is sent to the progress dialog, not to the question, so the cancel and the Yes
        // meet in the same step and the cancel has to win.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<TdmqFileProgressDir *>(w); d && d->isVisible())
                QTest::keyClick(d, Qt::Key_Escape);
        return int(mrYes);
    });
    RunFileOperation({path("src/a.txt") + "|" + path("dst/*.*") + "|FO_COPY",
                      path("src/b.txt") + "|" + path("dst/*.*") + "|FO_COPY"},
                     "Copy", 99);
    QTRY_VERIFY(std::none_of(QApplication::topLevelWidgets().cbegin(), QApplication::topLevelWidgets().cend(),
                             [](QWidget *w) { return w->isVisible(); }));
    // The windows may close before the worker has stopped. The short wait gives a wrongly
    // continued copy time to show up in the checks below.
    QTest::qWait(50);
    QCOMPARE(read(path("dst/a.txt")), QByteArray("old a"));
    QVERIFY(!QFileInfo::exists(path("dst/b.txt")));
    QVERIFY(leftovers(path("dst")).isEmpty());
}

void tst_copyEngine::notEnoughSpaceRefusesCopy()
{
    // A sparse file larger than the free space of its file system.
    const qint64 free = FileTransfer::freeBytes(m_dir->path());
    // A result of zero or less would make the size computed below meaningless.
    QVERIFY(free > 0);
    QFile f(path("huge.bin"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // resize() sets the length without writing data, so the disk is not filled. With 10 GiB free
    // the file is 11 GiB long, and the extra 1 GiB allows for space being freed during the test.
    if (!f.resize(free + (qint64(1) << 30)))
        QSKIP("the file system takes no file of that size");
    f.close();
    QDir().mkpath(path("dst"));
    const QStringList copy{path("huge.bin") + "|" + path("dst/huge.bin") + "|FO_COPY"};
    QVERIFY(!EnoughSpaceForOperation(copy, "Copy"));
    // A move within one file system is a rename.
    QVERIFY(EnoughSpaceForOperation({path("huge.bin") + "|" + path("dst/huge.bin") + "|FO_MOVE"}, "Move"));

    // The same refusal through the normal entry point: the box about the space is the only one,
    // and no target file is started.
    RunFileOperation(copy, "Copy", 99);
    QCOMPARE(m_box->count(), 1);
    QCOMPARE(m_box->last().title, QString("Not enought space on target drive."));
    QVERIFY(!QFileInfo::exists(path("dst/huge.bin")));
}

// QTEST_MAIN supplies main() with a QApplication, which the window tests need. The moc include
// after it is required because a class with Q_OBJECT is defined in a .cpp file.
QTEST_MAIN(tst_copyEngine)
#include "tst_copyEngine.moc"
