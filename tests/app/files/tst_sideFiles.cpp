// Backup, restore, copy and cross-device move killed at random points: what is left beside the
// target, and that nothing partial ever shows under the target's name.
#include "app/files/ZipArchive.h"
#include "platform/desktop/FileTransfer.h"
#include "platform/files/SideFile.h"
#include "tests/app/files/ZipFixture.h"
#include "tests/support/FileFixture.h"
#include "tests/support/KilledRuns.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Operation = std::function<bool()>;


// The fixed seed gives the same bytes on each call with the same size, so a result can be compared
// with them. Bytes 0, 3, 6 and so on hold the low byte of their index and the others are random;
// the loop fills the whole array, which starts uninitialized.
QByteArray content(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator gen(7);
    for (int i = 0; i < size; ++i)
        b[i] = i % 3 ? char(gen.bounded(256)) : char(i);
    return b;
}

} // namespace

// The kill test and the sweep test run the code under test in child processes through RunChild, so
// that a kill or a different pid does not touch the test itself. The other two work in this
// process, where they can look at the side file's handle and at the folder's events.
class tst_sideFiles : public QObject
{
    Q_OBJECT
private slots:
    void killedRunsLeaveNothing_data();
    void killedRunsLeaveNothing();
    void sweepRemovesOnlyAbandonedSideFiles_data();
    void sweepRemovesOnlyAbandonedSideFiles();
    void placeNeverReplacesUnlessAsked_data();
    void placeNeverReplacesUnlessAsked();
    void namedOnlyAsItIsPlaced_data();
    void namedOnlyAsItIsPlaced();
};

// The folder a test works in: a fresh folder under QM_SIDE_FILE_TEST_DIR when set (e.g.
// a FUSE mount without O_TMPFILE), else under the system's temporary folder.
static std::unique_ptr<QTemporaryDir> plantFolder()
{
    // The caller owns the folder: it is deleted with its contents when the returned pointer goes,
    // so the pointer has to outlive all use of the paths.
    const QString base = qEnvironmentVariable("QM_SIDE_FILE_TEST_DIR");
    return base.isEmpty() ? std::make_unique<QTemporaryDir>()
                          : std::make_unique<QTemporaryDir>(base + "/tst_sideFiles-XXXXXX");
}

void tst_sideFiles::killedRunsLeaveNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("backup") << "backup";
    QTest::newRow("restore") << "restore";
    QTest::newRow("copy") << "copy";
    QTest::newRow("cross-device move") << "move";
}

// Runs the operation once in full to learn how long it takes, then 20 times with a kill at a
// random moment, then once more in full. After each run the target must be whole, and after the
// last one the folder must hold nothing else.
void tst_sideFiles::killedRunsLeaveNothing()
{
    QFETCH(QString, kind);
    const auto dirHolder = plantFolder();
    const QTemporaryDir &dir = *dirHolder;
    const QByteArray data = content(8 << 20);
    const QByteArray old = "the older file";
    // The source and the archive stay outside this folder, so anything in it besides the target
    // counts as a leftover.
    QString folder = dir.filePath("target");   // where the side files go; holds only `target`
    QVERIFY(QDir().mkpath(folder));
    const QString source = dir.filePath("source.qmz");
    QVERIFY(WriteBytes(source, data));

    // Declared out here because the second folder has to last until the end of the test, not just
    // to the end of the block that makes it.
    std::unique_ptr<QTemporaryDir> shm;
    if (kind == "move") {
        const QString other = QStringLiteral("/dev/shm");
        // Within one file system a move can be a plain rename with no copy to interrupt, so the
        // test needs two different ones.
        if (!QFileInfo(other).isWritable() || FileTransfer::fileSystemOf(other) == FileTransfer::fileSystemOf(folder))
            QSKIP("no second file system here");
        shm = std::make_unique<QTemporaryDir>(other + "/tst_sideFiles-XXXXXX");
        folder = shm->path();
    }
    // A restore writes the entry under its own name, source.qmz, so the target must carry that
    // name for the checks to look at the right file.
    const QString target = folder + (kind == "backup" ? "/demo.zip" : "/source.qmz");
    const QString archive = dir.filePath("archive/demo.zip");
    if (kind == "restore") {
        QVERIFY(QDir().mkpath(dir.filePath("archive")));
        QCOMPARE(int(ZipWriter::writeSingleFile(archive, source, "source.qmz").status), int(ZipWriter::Status::Ok));
    }

    const Operation op = [&]() -> bool {
        if (kind == "backup")
            return ZipWriter::writeSingleFile(target, source, "source.qmz").status == ZipWriter::Status::Ok;
        if (kind == "restore") {
            // The entry list is only touched once open has succeeded; constFirst needs a list that
            // is not empty.
            ZipReader reader;
            const auto accept = [](const QString &, QString *) { return true; };
            return reader.open(archive)
                && reader.extract(reader.entries().constFirst(), folder, accept).status == ZipReader::ExtractStatus::Ok;
        }
        if (kind == "copy")
            return FileTransfer::copyFile(source, target, true).ok();
        return FileTransfer::moveFile(source, target, true).ok();
    };
    // What the target may hold after any kill: the old file or the whole new one.
    const auto targetIsWhole = [&]() -> bool {
        if (!QFileInfo::exists(target))
            return true;
        const QByteArray bytes = ReadBytes(target);
        if (bytes == old)
            return true;
        if (kind != "backup")
            return bytes == data;
        // A backup's target is an archive, so its bytes cannot be compared with the source. It has
        // to open and hold a single entry of the full size, 8388608 bytes.
        ZipReader reader;
        return reader.open(target) && reader.entries().size() == 1 && reader.entries().constFirst().size == data.size();
    };
    // Each run starts from the same state: a finished move has taken the source away, and a
    // finished run has replaced the older target.
    const auto prepare = [&] {
        if (kind == "move" && !QFileInfo::exists(source))
            QVERIFY(WriteBytes(source, data));
        QVERIFY(WriteBytes(target, old));
    };
    const auto leftovers = [&] {
        QStringList left = FileTree(folder);
        left.removeAll(QFileInfo(target).fileName());
        return left;
    };

    prepare();
    QElapsedTimer timer;
    timer.start();
    // Here -1 lets the child run to its end, which gives the time the random kills are spread
    // over.
    QVERIFY(RunChild(op, -1));
    // In microseconds, and at least 1000, so that the random range below is never empty even after
    // a very quick run.
    const qint64 fullRunUs = qMax<qint64>(timer.nsecsElapsed() / 1000, 1000);
    QVERIFY(targetIsWhole());

    QRandomGenerator gen(20);
    for (int run = 0; run < 20; ++run) {
        prepare();
        // The range goes a quarter beyond the full run: at 40000 µs the delays are 0 to 49999, so
        // some kills come late or after the work is done. The result is ignored, since both a
        // killed and a finished child are fine here.
        RunChild(op, gen.bounded(fullRunUs * 5 / 4));
        QVERIFY2(targetIsWhole(), qPrintable(QString("run %1").arg(run)));
        // A move may be killed after the target is placed and before the source is removed, so
        // both may exist. What may not happen is that the source is gone while the target lacks
        // the new data.
        QVERIFY2(kind != "move" || QFileInfo::exists(source) || ReadBytes(target) == data, "a move lost its file");
    }
    const qsizetype leftAll = leftovers().size();
    // The next run in a new process clears what the killed ones left.
    prepare();
    // Kept in a variable and checked only after the message, so that the counts are printed even
    // when this run fails.
    const bool nextRunDone = RunChild(op, -1);
    qInfo("%s: %lld left after 20 killed runs, %lld after the next run", qPrintable(kind), qlonglong(leftAll),
          qlonglong(leftovers().size()));
    QVERIFY(nextRunDone);
    QCOMPARE(leftovers(), QStringList());
}

void tst_sideFiles::sweepRemovesOnlyAbandonedSideFiles_data()
{
    // In name: %1 the pid of a process that has ended, %2 of a live process of another program,
    // %3 this process.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");     // file, locked (held by a live process), dir, fifo, link
    QTest::addColumn<bool>("removed");
    // Separate from removed: a name can have the right form and still stay, because its process
    // lives, its lock is held or it is a folder or fifo.
    QTest::addColumn<bool>("form");        // the exact form of a side file's name
    QTest::newRow("ended, unlocked") << ".notes.part-%1-abcdef" << "file" << true << true;
    QTest::newRow("ended, cut name") << ".n.part-%1-A1b2C3" << "file" << true << true;
    // Only the link itself may go; notes.txt, which it points to, is checked to be untouched at
    // the end.
    QTest::newRow("ended, link loses its name") << ".notes.part-%1-abcdef" << "link" << true << true;
    // The lock counts even though the pid in the name has ended: here the test process holds it.
    QTest::newRow("ended, locked by a live process") << ".notes.part-%1-abcdef" << "locked" << false << true;
    QTest::newRow("ended, folder") << ".notes.part-%1-abcdef" << "dir" << false << true;
    QTest::newRow("ended, fifo") << ".notes.part-%1-abcdef" << "fifo" << false << true;
    QTest::newRow("old-style side name") << ".notes.txt.part-Ab12Cd" << "file" << false << false;
    QTest::newRow("live other program, unlocked") << ".notes.part-%2-abcdef" << "file" << false << true;
    QTest::newRow("live other program, link") << ".notes.part-%2-abcdef" << "link" << false << true;
    QTest::newRow("this process, locked") << ".notes.part-%3-abcdef" << "locked" << false << true;
    // The other way round, a live pid is enough to keep a file that nobody has locked.
    QTest::newRow("this process, unlocked") << ".notes.part-%3-abcdef" << "file" << false << true;
    QTest::newRow("pid 1") << ".n.part-1-abcdef" << "file" << false << true;
    QTest::newRow("signed pid") << ".notes.part-+%1-abcdef" << "file" << false << false;
    QTest::newRow("leading zero") << ".notes.part-0%1-abcdef" << "file" << false << false;
    QTest::newRow("pid 0") << ".notes.part-0-abcdef" << "file" << false << false;
    QTest::newRow("no leading dot") << "notes.part-%1-abcdef" << "file" << false << false;
    QTest::newRow("no name before the tag") << "..part-%1-abcdef" << "file" << false << false;
    QTest::newRow("short random part") << ".notes.part-%1-abcde" << "file" << false << false;
    QTest::newRow("long random part") << ".notes.part-%1-abcdefg" << "file" << false << false;
    QTest::newRow("random part not alphanumeric") << ".notes.part-%1-abc_ef" << "file" << false << false;
    // This number does not fit a 32-bit pid, whose largest value is 2147483647, so the name is
    // refused as a side name altogether.
    QTest::newRow("pid beyond any process") << ".notes.part-99999999999-abcdef" << "file" << false << false;
}

void tst_sideFiles::sweepRemovesOnlyAbandonedSideFiles()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, removed);
    QFETCH(bool, form);
    const auto dir = plantFolder();
    QVERIFY(dir->isValid());

    // The child exits at once and is reaped by waitpid. Without that it would stay as a zombie,
    // and its pid would still count as an existing process.
    const pid_t ended = ::fork();
    if (ended == 0)
        ::_exit(0);
    QVERIFY(ended > 0);
    QCOMPARE(::waitpid(ended, nullptr, 0), ended);
    // A live process of another program: a child that holds no file of ours.
    const pid_t other = ::fork();
    if (other == 0) {
        ::pause();
        ::_exit(0);
    }
    QVERIFY(other > 0);
    // A failed check returns from the test early, so the guard is what ends and reaps the waiting
    // child on each way out.
    const auto stopOther = qScopeGuard([other] {
        ::kill(other, SIGKILL);
        ::waitpid(other, nullptr, 0);
    });

    // Replaced by marker and not with arg(), which fills the lowest marker present: a name with
    // only %3 would get the ended pid instead of this process's own.
    const QString planted = QString(name)
                                .replace("%1", QString::number(ended))
                                .replace("%2", QString::number(other))
                                .replace("%3", QString::number(::getpid()));
    const QByteArray path = QFile::encodeName(dir->filePath(planted));
    QVERIFY(WriteBytes(dir->filePath("notes.txt"), "the user's own"));
    int held = -1;
    if (kind == "dir")
        QVERIFY(::mkdir(path.constData(), 0700) == 0);
    else if (kind == "fifo")
        QVERIFY(::mkfifo(path.constData(), 0600) == 0);
    else if (kind == "link")
        QVERIFY(::symlink("notes.txt", path.constData()) == 0);
    else
        QVERIFY(WriteBytes(dir->filePath(planted), "x"));
    // A locked row is an ordinary file, written just above. The lock belongs to this open
    // descriptor, so it has to stay open until the sweep is over.
    if (kind == "locked") {
        held = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        QVERIFY(held >= 0 && ::flock(held, LOCK_EX) == 0);
    }

    // The sweep runs in another process, as the next program would.
    QVERIFY(RunChild([&] { SweepSideFiles(QFile::encodeName(dir->path())); return true; }, -1));
    if (held >= 0)
        ::close(held);
    // The order matters in the comparison. A kept name goes first because it sorts before
    // notes.txt: a dot comes before n, and notes.part before notes.txt.
    QStringList expected{"notes.txt"};
    if (!removed)
        expected.prepend(planted);
    QStringList tree = FileTree(dir->path());
    // A planted folder is taken out of the list and checked with isDir below instead.
    tree.removeAll(planted + "/");
    if (kind == "dir" && !removed)
        QVERIFY(QFileInfo(dir->filePath(planted)).isDir());
    else
        QCOMPARE(tree, expected);
    QCOMPARE(ReadBytes(dir->filePath("notes.txt")), QByteArray("the user's own"));
    // The form is judged from the name alone, so the answer is the same whether or not the sweep
    // has removed the file.
    QCOMPARE(IsSideFileName(path), form);
}

void tst_sideFiles::placeNeverReplacesUnlessAsked_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("short") << "a.qmz";
    // 254 bytes: the side name must be cut short, and not inside a character.
    QTest::newRow("longest") << QString(125, QChar(0xE9)) + ".qmz";
}

// The pass that must not replace comes first and leaves "old" in place, so the second pass again
// meets an existing target.
void tst_sideFiles::placeNeverReplacesUnlessAsked()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    const QString target = dir.filePath(name);
    QVERIFY(WriteBytes(target, "old"));
    for (const bool replace : {false, true}) {
        SideFile side;
        QCOMPARE(side.create(QFile::encodeName(target)), 0);
        QCOMPARE(::write(side.handle(), "new", 3), ssize_t(3));
        // The side file may have no name after create, so path() can be used only from here on.
        QCOMPARE(side.giveName(), 0);
        const QByteArray sideName = side.path().mid(side.path().lastIndexOf('/') + 1);
        // Linux file systems commonly allow 255 bytes for a name. The long target has 125
        // characters of two bytes plus four for the extension, 254 in all, which leaves no room
        // for the dot, tag, pid and random part unless the name is cut.
        QVERIFY(sideName.size() <= 255);
        // Half of a two-byte character would decode to a replacement character and come back as
        // different bytes.
        QCOMPARE(QString::fromUtf8(sideName).toUtf8(), sideName);   // still readable text
        QCOMPARE(ReadBytes(QFile::decodeName(side.path())), QByteArray("new"));
        QCOMPARE(side.place(replace), replace ? 0 : EEXIST);
        QCOMPARE(ReadBytes(target), replace ? QByteArray("new") : QByteArray("old"));
        // The side name has to be gone after a refused place as well, and while the SideFile
        // object still exists.
        QCOMPARE(FileTree(dir.path()), QStringList{name});
    }
}

// What happened to the entries of folders while op ran, in order ("create <name>", "moved-from
// <name>", "open <name>", ...); done receives op's result.
static QStringList folderEvents(const QStringList &folders, const Operation &op, bool &done)
{
    // The watches are set before op runs and the kernel queues the events meanwhile. Non-blocking
    // mode lets the read loop below end once the queue is empty, where a blocking read would wait
    // forever.
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    for (const QString &folder : folders)
        ::inotify_add_watch(fd, QFile::encodeName(folder).constData(),
                            IN_CREATE | IN_MOVED_FROM | IN_MOVED_TO | IN_OPEN | IN_CLOSE | IN_DELETE);
    done = op();
    QStringList events;
    // Aligned for inotify_event, since the bytes are read in place through a pointer to that type.
    alignas(inotify_event) char buffer[1 << 16];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) {
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            // Records vary in length: a fixed header plus len bytes of padded name. The step is
            // taken before the continue below, which would otherwise loop on the same record.
            at += ssize_t(sizeof(inotify_event) + event->len);
            if (event->len == 0)
                continue;   // the folder itself
            const char *kind = (event->mask & IN_CREATE)      ? "create"
                               : (event->mask & IN_MOVED_FROM) ? "moved-from"
                               : (event->mask & IN_MOVED_TO)   ? "moved-to"
                               : (event->mask & IN_OPEN)       ? "open"
                               : (event->mask & IN_DELETE)     ? "delete"
                                                               : "close";
            events << QString::fromLatin1(kind) + QLatin1Char(' ') + QFile::decodeName(event->name);
        }
    }
    ::close(fd);
    return events;
}

void tst_sideFiles::namedOnlyAsItIsPlaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("backup, read back") << "backup";
    QTest::newRow("restore, checked") << "restore";
    QTest::newRow("cross-device move, compared") << "move";
}

// Where the file system has anonymous files, a copy is read back, checked or compared while it
// has no name: its side name appears only to be renamed onto the target at once, so a kill at
// any other moment leaves nothing in the folder.
void tst_sideFiles::namedOnlyAsItIsPlaced()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    {
        // An empty path after create shows that the file is anonymous. The block ends the probe
        // before the watched operation starts.
        SideFile probe;
        QCOMPARE(probe.create(QFile::encodeName(dir.filePath("probe"))), 0);
        if (!probe.path().isEmpty())
            QSKIP("no anonymous files on this file system");
    }
    const QByteArray data = content(1 << 20);
    const QString source = dir.filePath("source.qmz");
    QVERIFY(WriteBytes(source, data));
    QString folder = dir.filePath("target");
    QVERIFY(QDir().mkpath(folder));
    std::unique_ptr<QTemporaryDir> shm;
    if (kind == "move") {
        const QString other = QStringLiteral("/dev/shm");
        if (!QFileInfo(other).isWritable() || FileTransfer::fileSystemOf(other) == FileTransfer::fileSystemOf(folder))
            QSKIP("no second file system here");
        shm = std::make_unique<QTemporaryDir>(other + "/tst_sideFiles-XXXXXX");
        folder = shm->path();
    }
    const QString archive = dir.filePath("demo.zip");
    if (kind == "restore")
        QCOMPARE(int(ZipWriter::writeSingleFile(archive, source, "source.qmz").status), int(ZipWriter::Status::Ok));
    const QString target = folder + (kind == "backup" ? "/demo.zip" : "/source.qmz");
    QVERIFY(WriteBytes(target, "the older file"));

    const Operation op = [&]() -> bool {
        if (kind == "backup")
            return ZipWriter::writeSingleFile(target, source, "source.qmz").status == ZipWriter::Status::Ok;
        if (kind == "restore") {
            ZipReader reader;
            // The check reads the copy back through the path it is handed, at a time when the copy
            // must not yet have a name in the folder.
            const auto check = [&](const QString &path, QString *) { return ReadBytes(path) == data; };
            return reader.open(archive)
                && reader.extract(reader.entries().constFirst(), folder, check).status == ZipReader::ExtractStatus::Ok;
        }
        return FileTransfer::moveFile(source, target, true).ok();
    };
    bool done = false;
    // Watches do not reach into subfolders, so the target's folder needs one of its own besides
    // the source's.
    const QStringList events = folderEvents({dir.path(), folder}, op, done);
    QVERIFY(done);
    int named = 0;
    for (qsizetype i = 0; i < events.size(); ++i) {
        // Takes everything after the first blank, so a name that contains blanks stays whole.
        const QString name = events.at(i).section(QLatin1Char(' '), 1);
        if (!events.at(i).startsWith("create ") || !IsSideFileName(QFile::encodeName(name)))
            continue;
        ++named;
        // The very next event must be the rename away from the side name; an open or close in
        // between fails the test. value() gives an empty string past the end of the list, so a
        // missing rename is a mismatch, not an access out of range.
        QCOMPARE(events.value(i + 1), "moved-from " + name);
    }
    // Without this count the loop would also pass when no side name was seen at all.
    QCOMPARE(named, 1);
}

QTEST_GUILESS_MAIN(tst_sideFiles)
#include "tst_sideFiles.moc"
