// One file copied by the kernel's copy and through the buffer (as on file systems that refuse the
// kernel's): the bytes arrive whole, progress comes at least once a block, a cancel or a full disk
// leaves the old target and nothing beside it, and a large copy waits for the disk as it goes.
#include "platform/desktop/FileTransfer.h"
#include "tests/support/FileFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#ifndef SYS_cachestat
#define SYS_cachestat 451
#endif

namespace {

constexpr qint64 kBlock = qint64(8) << 20;

QByteArray content(qint64 size, quint32 seed)
{
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    const qint64 words = size / 4;
    gen.fillRange(reinterpret_cast<quint32 *>(b.data()), words);
    for (qint64 i = words * 4; i < size; ++i)
        b[i] = char(gen.bounded(256));
    return b;
}

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.flush();
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Pages of a file in memory not yet on the disk (dirty or being written); -1 when the kernel
// cannot tell.
qint64 unwrittenPages(int fd)
{
    struct { quint64 off, len; } range{0, 0};
    struct { quint64 cache, dirty, writeback, evicted, recentlyEvicted; } stat{};
    if (::syscall(SYS_cachestat, fd, &range, &stat, 0) != 0)
        return -1;
    return qint64(stat.dirty + stat.writeback);
}

// The handle this process holds on a file in folder other than except: the copy being written.
int handleInto(const QString &folder, const QString &except)
{
    const QDir fds(QStringLiteral("/proc/self/fd"));
    for (const QString &name : fds.entryList(QDir::Files | QDir::System)) {
        const QString target = QFile::symLinkTarget(fds.filePath(name));
        if (target.startsWith(folder + QLatin1Char('/')) && target != except)
            return name.toInt();
    }
    return -1;
}

} // namespace

class tst_FileTransfer : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void copiesWhole_data();
    void copiesWhole();
    void cancelOrFullDiskKeepsOldTarget_data();
    void cancelOrFullDiskKeepsOldTarget();
    void largeCopyWaitsForTheDisk();
};

void tst_FileTransfer::cleanup()
{
    FileTransfer::refuseKernelCopyForTests(false);
}

void tst_FileTransfer::copiesWhole_data()
{
    QTest::addColumn<bool>("kernelCopy");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("hole");   // bytes of a hole before the data

    for (const bool kernel : {true, false}) {
        const char *way = kernel ? "kernel" : "buffer";
        QTest::addRow("%s, empty", way) << kernel << qint64(0) << qint64(0);
        QTest::addRow("%s, one byte", way) << kernel << qint64(1) << qint64(0);
        QTest::addRow("%s, a buffer and one", way) << kernel << qint64(256 * 1024 + 1) << qint64(0);
        QTest::addRow("%s, one block", way) << kernel << kBlock << qint64(0);
        QTest::addRow("%s, blocks and a bit", way) << kernel << 3 * kBlock + 5 << qint64(0);
        QTest::addRow("%s, sparse", way) << kernel << qint64(10) << 2 * kBlock + 7;
    }
}

void tst_FileTransfer::copiesWhole()
{
    QFETCH(bool, kernelCopy);
    QFETCH(qint64, size);
    QFETCH(qint64, hole);
    QTemporaryDir dir;
    const QString source = dir.filePath("source.bin"), target = dir.filePath("copy.bin");
    const QByteArray data = content(size, quint32(size));
    {
        QFile f(source);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.seek(hole) && f.write(data) == data.size());
    }
    FileTransfer::refuseKernelCopyForTests(!kernelCopy);

    QList<qint64> steps;
    qint64 totalSeen = -1;
    const FileTransfer::Outcome o = FileTransfer::copyFile(source, target, false, [&](qint64 done, qint64 total) {
        steps << done;
        totalSeen = total;
        return true;
    });
    QVERIFY2(o.ok(), qPrintable(o.error));
    QCOMPARE(readFile(target), QByteArray(hole, '\0') + data);
    QCOMPARE(FileTree(dir.path()), (QStringList{"copy.bin", "source.bin"}));
    // Progress grows by at most a block and ends at the size.
    qint64 last = 0;
    for (const qint64 done : steps) {
        QVERIFY(done > last && done - last <= kBlock);
        last = done;
    }
    QCOMPARE(last, hole + size);
    if (!steps.isEmpty())
        QCOMPARE(totalSeen, hole + size);
}

void tst_FileTransfer::cancelOrFullDiskKeepsOldTarget_data()
{
    QTest::addColumn<bool>("kernelCopy");
    QTest::addColumn<bool>("cancel");   // else the disk fills half way

    for (const bool kernel : {true, false}) {
        const char *way = kernel ? "kernel" : "buffer";
        QTest::addRow("%s, cancelled", way) << kernel << true;
        QTest::addRow("%s, disk full", way) << kernel << false;
    }
}

void tst_FileTransfer::cancelOrFullDiskKeepsOldTarget()
{
    QFETCH(bool, kernelCopy);
    QFETCH(bool, cancel);
    QTemporaryDir dir;
    const QString source = dir.filePath("source.bin"), target = dir.filePath("copy.bin");
    const qint64 size = 4 * kBlock;
    QVERIFY(writeFile(source, content(size, 7)));
    QVERIFY(writeFile(target, "old target"));
    FileTransfer::refuseKernelCopyForTests(!kernelCopy);

    qint64 doneAtEnd = 0;
    const auto progress = [&](qint64 done, qint64) {
        doneAtEnd = done;
        return !cancel || done < kBlock;   // Cancel pressed during the first block
    };
    FileTransfer::Outcome o;
    if (cancel) {
        o = FileTransfer::copyFile(source, target, true, progress);
        QCOMPARE(int(o.result), int(FileTransfer::Result::Cancelled));
        QVERIFY(doneAtEnd <= kBlock);   // stopped within a block
    } else {
        FileSizeLimit full(size / 2);
        QVERIFY(full.ok());
        o = FileTransfer::copyFile(source, target, true, progress);
        QCOMPARE(int(o.result), int(FileTransfer::Result::Failed));
        QVERIFY(!o.error.isEmpty());   // the system's reason
    }
    QCOMPARE(readFile(target), QByteArray("old target"));
    QCOMPARE(FileTree(dir.path()), (QStringList{"copy.bin", "source.bin"}));
}

// Left to the flush at the end, a large copy sits in memory whole while the progress says it is
// done and no cancel can act; written behind the copying, no more than two blocks wait.
void tst_FileTransfer::largeCopyWaitsForTheDisk()
{
    QTemporaryDir dir;
    struct statfs fs {};
    if (::statfs(QFile::encodeName(dir.path()).constData(), &fs) == 0 && fs.f_type == 0x01021994)
        QSKIP("a memory file system has no disk to wait for");
    // Only where the kernel shows a file's unwritten pages.
    {
        QFile probe(dir.filePath("probe"));
        QVERIFY(probe.open(QIODevice::WriteOnly) && probe.write(QByteArray(1 << 20, 'p')) == 1 << 20 && probe.flush());
        if (unwrittenPages(probe.handle()) <= 0)
            QSKIP("the kernel does not show the pages waiting for the disk");
    }
    const QString source = dir.filePath("source.bin"), target = dir.filePath("copy.bin");
    const qint64 size = 8 * kBlock;
    QVERIFY(writeFile(source, content(size, 3)));

    qint64 mostWaiting = 0;
    int measured = 0;
    const FileTransfer::Outcome o = FileTransfer::copyFile(source, target, false, [&](qint64, qint64) {
        const int fd = handleInto(QFileInfo(dir.path()).canonicalFilePath(), QFileInfo(source).canonicalFilePath());
        const qint64 pages = fd >= 0 ? unwrittenPages(fd) : -1;
        if (pages >= 0) {
            mostWaiting = qMax(mostWaiting, pages * ::sysconf(_SC_PAGESIZE));
            ++measured;
        }
        return true;
    });
    QVERIFY2(o.ok(), qPrintable(o.error));
    QVERIFY(measured >= 6);
    QVERIFY2(mostWaiting <= 2 * kBlock, qPrintable(QString::number(mostWaiting)));
    QCOMPARE(readFile(target), content(size, 3));
}

QTEST_GUILESS_MAIN(tst_FileTransfer)
#include "tst_FileTransfer.moc"
