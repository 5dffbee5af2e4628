// Backup, restore, copy and cross-device move killed at random points: what is left beside the
// target, and that nothing partial ever shows under the target's name.
#include "app/files/ZipArchive.h"
#include "platform/desktop/FileTransfer.h"
#include "platform/desktop/SideFile.h"
#include "tests/app/files/ZipFixture.h"
#include "tests/support/FileFixture.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Operation = std::function<bool()>;

// Runs op in a child process; kills it after delayUs microseconds (never when negative).
// Returns whether the child finished its work successfully.
bool runChild(const Operation &op, qint64 delayUs)
{
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(op() ? 0 : 1);
    if (pid < 0)
        return false;
    if (delayUs >= 0) {
        ::usleep(useconds_t(delayUs));
        ::kill(pid, SIGKILL);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QByteArray content(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator gen(7);
    for (int i = 0; i < size; ++i)
        b[i] = i % 3 ? char(gen.bounded(256)) : char(i);
    return b;
}

} // namespace

class tst_sideFiles : public QObject
{
    Q_OBJECT
private slots:
    void killedRunsLeaveNothing_data();
    void killedRunsLeaveNothing();
    void sweepKeepsFilesOfLiveProcesses();
    void placeNeverReplacesUnlessAsked_data();
    void placeNeverReplacesUnlessAsked();
};

void tst_sideFiles::killedRunsLeaveNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("backup") << "backup";
    QTest::newRow("restore") << "restore";
    QTest::newRow("copy") << "copy";
    QTest::newRow("cross-device move") << "move";
}

void tst_sideFiles::killedRunsLeaveNothing()
{
    QFETCH(QString, kind);
    QTemporaryDir dir;
    const QByteArray data = content(8 << 20);
    const QByteArray old = "the older file";
    QString folder = dir.filePath("target");   // where the side files go; holds only `target`
    QVERIFY(QDir().mkpath(folder));
    const QString source = dir.filePath("source.qmz");
    QVERIFY(WriteBytes(source, data));

    std::unique_ptr<QTemporaryDir> shm;
    if (kind == "move") {
        const QString other = QStringLiteral("/dev/shm");
        if (!QFileInfo(other).isWritable() || FileTransfer::fileSystemOf(other) == FileTransfer::fileSystemOf(folder))
            QSKIP("no second file system here");
        shm = std::make_unique<QTemporaryDir>(other + "/tst_sideFiles-XXXXXX");
        folder = shm->path();
    }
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
        ZipReader reader;
        return reader.open(target) && reader.entries().size() == 1 && reader.entries().constFirst().size == data.size();
    };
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
    QVERIFY(runChild(op, -1));
    const qint64 fullRunUs = qMax<qint64>(timer.nsecsElapsed() / 1000, 1000);
    QVERIFY(targetIsWhole());

    QRandomGenerator gen(20);
    for (int run = 0; run < 20; ++run) {
        prepare();
        runChild(op, gen.bounded(fullRunUs * 5 / 4));
        QVERIFY2(targetIsWhole(), qPrintable(QString("run %1").arg(run)));
        QVERIFY2(kind != "move" || QFileInfo::exists(source) || ReadBytes(target) == data, "a move lost its file");
    }
    const qsizetype leftAll = leftovers().size();
    // The next run in a new process clears what the killed ones left.
    prepare();
    const bool nextRunDone = runChild(op, -1);
    qInfo("%s: %lld left after 20 killed runs, %lld after the next run", qPrintable(kind), qlonglong(leftAll),
          qlonglong(leftovers().size()));
    QVERIFY(nextRunDone);
    QCOMPARE(leftovers(), QStringList());
}

void tst_sideFiles::sweepKeepsFilesOfLiveProcesses()
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path());
    // A side file held open by a live process (this one), and one whose holder is gone.
    const QByteArray live = folder + "/.a.qmz.part-" + QByteArray::number(::getpid()) + "-abcdef";
    const QByteArray dead = folder + "/.b.qmz.part-1-abcdef";
    const QByteArray oldStyle = folder + "/.c.qmz.part-Xy12Zq";
    const QByteArray deadLink = folder + "/.d.qmz.part-999999999-abcdef";
    const QByteArray lookAlike = folder + "/.e.qmz.part-notours";
    const QByteArray plain = folder + "/f.qmz";
    for (const QByteArray &p : {live, dead, oldStyle, lookAlike, plain})
        QVERIFY(WriteBytes(QFile::decodeName(p), "x"));
    QVERIFY(::symlink("f.qmz", deadLink.constData()) == 0);
    const int held = ::open(live.constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(held >= 0 && ::flock(held, LOCK_EX) == 0);

    // A sweep runs in another process, as the next program would.
    QVERIFY(runChild([&] { SweepSideFiles(folder); return true; }, -1));
    ::close(held);
    QCOMPARE(FileTree(dir.path()), (QStringList{QFileInfo(QFile::decodeName(live)).fileName(),
                                                ".e.qmz.part-notours", "f.qmz"}));
}

void tst_sideFiles::placeNeverReplacesUnlessAsked_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("short") << "a.qmz";
    // 254 bytes: the side name must be cut short, and not inside a character.
    QTest::newRow("longest") << QString(125, QChar(0xE9)) + ".qmz";
}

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
        QCOMPARE(side.giveName(), 0);
        const QByteArray sideName = side.path().mid(side.path().lastIndexOf('/') + 1);
        QVERIFY(sideName.size() <= 255);
        QCOMPARE(QString::fromUtf8(sideName).toUtf8(), sideName);   // still readable text
        QCOMPARE(ReadBytes(QFile::decodeName(side.path())), QByteArray("new"));
        QCOMPARE(side.place(replace), replace ? 0 : EEXIST);
        QCOMPARE(ReadBytes(target), replace ? QByteArray("new") : QByteArray("old"));
        QCOMPARE(FileTree(dir.path()), QStringList{name});
    }
}

QTEST_GUILESS_MAIN(tst_sideFiles)
#include "tst_sideFiles.moc"
