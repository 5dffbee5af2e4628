// Copies flushed as a batch: no copy under its name before its batch is flushed, the batch bounded
// in files and bytes, and a copy killed at any point leaving nothing partial under a final name.
#include "platform/desktop/FileTransfer.h"
#include "platform/desktop/OpenFileLimit.h"
#include "platform/files/SideFile.h"
#include "tests/support/FileFixture.h"
#include "tests/support/KilledRuns.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QScopeGuard>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The bytes depend only on size and seed, so a test can call this again with the same arguments to
// get the expected content instead of keeping it. The loop fills every byte, since the array
// starts uninitialised. A size of 0 gives an empty array.
QByteArray content(int size, int seed)
{
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator gen{quint32(seed)};
    for (int i = 0; i < size; ++i)
        b[i] = char(gen.bounded(256));
    return b;
}

// The parent folder must exist, as opening does not create it. An existing file is truncated, and
// a short write counts as failure.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// A file that can't be opened reads as empty, just like an empty one, so a caller that must tell
// them apart checks for existence first.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// Qt Test runs each slot once per row of the slot with the same name plus _data, and once where
// there is no such slot. The rows reach the test through QFETCH by column name and type, so both
// must match addColumn.
class tst_copyBatch : public QObject
{
    Q_OBJECT
private slots:
    void copiesTakeTheirNamesWithTheirBatch_data();
    void copiesTakeTheirNamesWithTheirBatch();
    void targetThatAppearedStays();
    void defaultBatchFollowsTheOpenFileLimit_data();
    void defaultBatchFollowsTheOpenFileLimit();
    void killedBatchesLeaveNoPartialFile();
    void flushKindFollowsTheFileSystem_data();
    void flushKindFollowsTheFileSystem();
    void eachCopyIsFlushedBeforeItsNameWhereASyncStopsShort_data();
    void eachCopyIsFlushedBeforeItsNameWhereASyncStopsShort();
};

void tst_copyBatch::copiesTakeTheirNamesWithTheirBatch_data()
{
    QTest::addColumn<int>("maxFiles");
    QTest::addColumn<int>("maxBytes");
    QTest::addColumn<QList<int>>("sizes");
    // How many of the copies have their names after each add; place() names the rest.
    QTest::addColumn<QList<int>>("namedAfterAdd");

    // The third add reaches the bound of 3 files and names all three; the fourth and fifth then
    // wait for place().
    QTest::newRow("full in files") << 3 << 1000000 << QList<int>{10, 10, 10, 10, 10} << QList<int>{0, 0, 3, 3, 3};
    // 40 + 40 = 80 stays below 100, and the third copy brings the batch to 120. That copy is named
    // with the batch it overfills, so the byte bound can be passed by the last file.
    QTest::newRow("full in bytes") << 100 << 100 << QList<int>{40, 40, 40, 10} << QList<int>{0, 0, 3, 3};
    QTest::newRow("a large file fills it alone") << 100 << 100 << QList<int>{10, 500, 10} << QList<int>{0, 2, 2};
    // Empty files add no bytes, so only the bound of 2 files can fill this batch.
    QTest::newRow("empty files") << 2 << 100 << QList<int>{0, 0, 0} << QList<int>{0, 2, 2};
    QTest::newRow("one file a batch") << 1 << 100 << QList<int>{5, 5} << QList<int>{1, 2};
}

void tst_copyBatch::copiesTakeTheirNamesWithTheirBatch()
{
    QFETCH(int, maxFiles);
    QFETCH(int, maxBytes);
    QFETCH(QList<int>, sizes);
    QFETCH(QList<int>, namedAfterAdd);
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("src")) && QDir().mkpath(dir.filePath("dst")));
    const auto source = [&](int i) { return dir.filePath(QStringLiteral("src/f%1").arg(i)); };
    const auto target = [&](int i) { return dir.filePath(QStringLiteral("dst/f%1").arg(i)); };
    // Counts names on disk, to check what the batch reports in placed against what is really
    // there.
    const auto named = [&] {
        int n = 0;
        for (int i = 0; i < sizes.size(); ++i)
            n += QFileInfo::exists(target(i)) ? 1 : 0;
        return n;
    };
    for (int i = 0; i < sizes.size(); ++i)
        QVERIFY(writeFile(source(i), content(sizes[i], i)));

    FileTransfer::CopyBatch batch(maxFiles, maxBytes);
    QList<FileTransfer::CopyBatch::Placed> placed;
    for (int i = 0; i < sizes.size(); ++i) {
        // The same list goes to every add and is expected to grow: entries from an earlier full
        // batch stay in it, so its size is the running total of named copies.
        QVERIFY(batch.add(source(i), target(i), {}, placed).ok());
        QCOMPARE(named(), namedAfterAdd[i]);
        QCOMPARE(placed.size(), namedAfterAdd[i]);
        // Every copy added is either named or waiting. In the first row, after the fourth add,
        // that is 4 - 3 = 1 waiting.
        QCOMPARE(batch.waiting(), i + 1 - namedAfterAdd[i]);
    }
    placed += batch.place();
    QCOMPARE(placed.size(), sizes.size());
    QCOMPARE(batch.waiting(), 0);
    for (int i = 0; i < sizes.size(); ++i) {
        // Outcomes come back in the order of the adds, across batches too, so index i belongs to
        // source i.
        QCOMPARE(placed[i].target, target(i));
        QVERIFY(placed[i].outcome.ok());
        QCOMPARE(readFile(target(i)), content(sizes[i], i));
    }
    // Nothing beside the copies.
    QCOMPARE(FileTree(dir.filePath("dst")).size(), sizes.size());
}

void tst_copyBatch::targetThatAppearedStays()
{
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath("a"), "new a") && writeFile(dir.filePath("b"), "new b"));
    QVERIFY(QDir().mkpath(dir.filePath("dst")));
    FileTransfer::CopyBatch batch;
    QList<FileTransfer::CopyBatch::Placed> placed;
    QVERIFY(batch.add(dir.filePath("a"), dir.filePath("dst/a"), {}, placed).ok());
    QVERIFY(batch.add(dir.filePath("b"), dir.filePath("dst/b"), {}, placed).ok());
    // Someone else's file takes the name while the copy waits.
    QVERIFY(writeFile(dir.filePath("dst/a"), "theirs"));
    // Assigned, not appended: two small files do not fill the default batch, so the adds put
    // nothing in the list and both outcomes come from here.
    placed = batch.place();
    QCOMPARE(placed.size(), 2);
    // The name is taken only after add() has succeeded, so the clash can show up only in the
    // outcome from place(). The refused copy does not stop the one behind it.
    QCOMPARE(int(placed[0].outcome.result), int(FileTransfer::Result::Exists));
    QVERIFY(placed[1].outcome.ok());
    QCOMPARE(readFile(dir.filePath("dst/a")), QByteArray("theirs"));
    QCOMPARE(readFile(dir.filePath("dst/b")), QByteArray("new b"));
    QCOMPARE(FileTree(dir.filePath("dst")), (QStringList{"a", "b"}));
}

void tst_copyBatch::defaultBatchFollowsTheOpenFileLimit_data()
{
    QTest::addColumn<qint64>("softLimit");   // -1: raised as the program raises it at start
    QTest::addColumn<int>("filesPerBatch");

    // A quarter of the soft limit: 64 / 4 = 16, and 1024 / 4 = 256 in the next row.
    QTest::newRow("tiny limit") << qint64(64) << 16;
    QTest::newRow("default limit") << qint64(1024) << 256;
    QTest::newRow("raised limit") << qint64(-1) << int(OpenFileLimit::kWanted / 4);
}

// Each waiting copy holds a file open: a quarter of the limit waits, up to a fixed bound.
void tst_copyBatch::defaultBatchFollowsTheOpenFileLimit()
{
    QFETCH(qint64, softLimit);
    QFETCH(int, filesPerBatch);
    rlimit now{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &now) == 0);
    const rlim_t needed = softLimit > 0 ? rlim_t(softLimit) : rlim_t(OpenFileLimit::kWanted);
    // A soft limit cannot be set above the hard one, so the case is skipped where the hard limit
    // is lower than it needs.
    if (now.rlim_max != RLIM_INFINITY && now.rlim_max < needed)
        QSKIP("the hard open-file limit here is too low for this case");
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("src")) && QDir().mkpath(dir.filePath("dst")));
    for (int i = 0; i <= filesPerBatch; ++i)
        QVERIFY(writeFile(dir.filePath(QStringLiteral("src/f%1").arg(i)), "x"));

    // In a child, so the limit set here stays there.
    const bool asExpected = RunChild([&] {
        // QVERIFY returns without a value, which does not fit a lambda returning bool, so each
        // failed step returns false and the parent checks the result.
        if (softLimit > 0) {
            rlimit set = now;
            set.rlim_cur = rlim_t(softLimit);
            if (::setrlimit(RLIMIT_NOFILE, &set) != 0)
                return false;
        } else if (OpenFileLimit::raise() < OpenFileLimit::kWanted) {
            return false;
        }
        // Made only after the limit is set, so that its default bound can follow that limit.
        FileTransfer::CopyBatch batch;
        QList<FileTransfer::CopyBatch::Placed> placed;
        for (int i = 0; i <= filesPerBatch; ++i) {
            const QString name = QStringLiteral("/f%1").arg(i);
            if (!batch.add(dir.filePath("src") + name, dir.filePath("dst") + name, {}, placed).ok())
                return false;
            // Named all at once when the batch is full, not before.
            const int named = i + 1 >= filesPerBatch ? filesPerBatch : 0;
            // With a limit of 64, the 15th add leaves 0 named and 15 waiting, the 16th names all
            // 16, and the 17th waits alone in a new batch.
            if (placed.size() != named || batch.waiting() != i + 1 - named)
                return false;
        }
        return true;
    }, -1);
    QVERIFY(asExpected);
}

// A copy of a folder killed at random points, 20 times, then run once to its end: no kill leaves
// a partial copy under a final name, and after the last run the folder holds exactly the copies.
void tst_copyBatch::killedBatchesLeaveNoPartialFile()
{
    QTemporaryDir dir;
    const QString src = dir.filePath("src"), dst = dir.filePath("dst");
    QVERIFY(QDir().mkpath(src) && QDir().mkpath(dst));
    constexpr int files = 300;
    QStringList names;
    for (int i = 0; i < files; ++i) {
        // Padded to three digits so that the names are already in sorted order, as the comparison
        // with FileTree needs.
        names << QStringLiteral("file%1.bin").arg(i, 3, 10, QLatin1Char('0'));
        // Sizes run from 16384 to 45387 bytes, all different, so no two files have the same
        // content.
        QVERIFY(writeFile(src + '/' + names.last(), content(16384 + i * 97, i)));
    }
    // As the copy window's worker runs it: targets already there are not copied again.
    const auto op = [&]() -> bool {
        // The byte bound is the one that cuts here: every file has at least 16384 bytes, so 16 of
        // them reach 256 KiB before 32 files can gather. One run therefore goes through many
        // batches, with many points at which to be killed.
        FileTransfer::CopyBatch batch(32, 256 * 1024);
        QList<FileTransfer::CopyBatch::Placed> placed;
        for (const QString &name : names) {
            if (!FileTransfer::entryExists(dst + '/' + name) && !batch.add(src + '/' + name, dst + '/' + name, {}, placed).ok())
                return false;
        }
        // Names the last batch, which may not be full. The loop below then checks the outcomes of
        // the batches flushed during the adds as well.
        placed += batch.place();
        for (const auto &p : placed)
            if (!p.outcome.ok())
                return false;
        return true;
    };
    // A missing target is fine after a kill; only a name whose content differs from its source
    // counts as partial.
    const auto partialUnderFinalName = [&] {
        QStringList partial;
        for (const QString &name : names)
            if (QFileInfo::exists(dst + '/' + name) && readFile(dst + '/' + name) != readFile(src + '/' + name))
                partial << name;
        return partial;
    };

    QElapsedTimer timer;
    timer.start();
    QVERIFY(RunChild(op, -1));
    // The length of an undisturbed run in microseconds is the exclusive upper bound for the kill
    // delays, so they spread over the whole copy. The minimum of 1000 keeps that range from being
    // empty.
    const qint64 fullRunUs = qMax<qint64>(timer.nsecsElapsed() / 1000, 1000);
    QCOMPARE(FileTree(dst), names);

    QRandomGenerator gen(43);
    for (int run = 0; run < 20; ++run) {
        // The copies go, whatever a killed run left beside them stays for the last run's sweep.
        for (const QString &name : names)
            QFile::remove(dst + '/' + name);
        // The result is ignored, because the child may be killed or may finish before its delay is
        // over; the check that follows must hold either way.
        RunChild(op, gen.bounded(fullRunUs));
        QCOMPARE(partialUnderFinalName(), QStringList());
    }
    // This run starts with whatever the last killed run had named, so it is the one where the
    // entryExists check in op can skip copies.
    QVERIFY(RunChild(op, -1));
    QCOMPARE(partialUnderFinalName(), QStringList());
    QCOMPARE(FileTree(dst), names);
}

void tst_copyBatch::flushKindFollowsTheFileSystem_data()
{
    QTest::addColumn<quint64>("type");   // statfs f_type
    QTest::addColumn<bool>("oneSync");
    QTest::newRow("ext4") << quint64(0xEF53) << true;
    QTest::newRow("XFS") << quint64(0x58465342) << true;
    QTest::newRow("Btrfs") << quint64(0x9123683E) << true;
    QTest::newRow("tmpfs") << quint64(0x01021994) << true;
    QTest::newRow("overlay") << quint64(0x794C7630) << true;
    QTest::newRow("FUSE") << quint64(0x65735546) << false;
    QTest::newRow("NFS") << quint64(0x6969) << false;
    QTest::newRow("SMB2") << quint64(0xFE534D42) << false;
    QTest::newRow("CIFS") << quint64(0xFF534D42) << false;
    QTest::newRow("9p") << quint64(0x01021997) << false;
    QTest::newRow("eCryptfs") << quint64(0xF15F) << false;
    QTest::newRow("FAT") << quint64(0x4D44) << false;
    // A type that is not recognised must not be given the single sync.
    QTest::newRow("unknown") << quint64(0x12345678) << false;
}

void tst_copyBatch::flushKindFollowsTheFileSystem()
{
    QFETCH(quint64, type);
    QFETCH(bool, oneSync);
    QCOMPARE(FlushKindOf(type) == FlushKind::FileSystem, oneSync);
}

namespace {
// What the flush hook saw: per flushed copy, its content and whether its target had a name then.
struct FlushSeen
{
    QString dst;
    // The hook gets only a descriptor, no path, so it finds the target by content. This needs a
    // different content for each copy, which the sizes 1000 to 1005 ensure.
    QHash<QByteArray, QString> targetOf;   // content -> target
    QStringList flushed;
    QStringList namedBeforeFlush;
};
// The hook is a plain function and cannot capture, so it reaches the running test's record through
// this pointer, which must be set while the hook is installed.
FlushSeen *g_seen = nullptr;

int recordFlush(int fd)
{
    const qint64 size = ::lseek(fd, 0, SEEK_END);
    QByteArray data(size, Qt::Uninitialized);
    if (size < 0 || ::pread(fd, data.data(), size_t(size), 0) != size)
        return EIO;
    // Content that is not a whole copy finds no target, and the entry it adds makes the comparison
    // of flushed fail.
    const QString target = g_seen->targetOf.value(data);
    g_seen->flushed << target;
    if (QFileInfo::exists(target))
        g_seen->namedBeforeFlush << target;
    // The descriptor is still really flushed; the hook returns 0 or the error number.
    return ::fdatasync(fd) == 0 ? 0 : errno;
}
} // namespace

void tst_copyBatch::eachCopyIsFlushedBeforeItsNameWhereASyncStopsShort_data()
{
    QTest::addColumn<quint64>("type");   // 0: the test folder's own
    QTest::addColumn<bool>("eachFlushed");
    QTest::newRow("FUSE") << quint64(0x65735546) << true;
    QTest::newRow("NFS") << quint64(0x6969) << true;
    QTest::newRow("ext4") << quint64(0xEF53) << false;
    // By hand: QM_SIDE_FILE_TEST_DIR on a FUSE mount (e.g. bindfs) runs the copies there, as they are.
    struct statfs fs;
    const QByteArray base = qgetenv("QM_SIDE_FILE_TEST_DIR");
    if (!base.isEmpty() && ::statfs(base.constData(), &fs) == 0 && quint64(fs.f_type) == 0x65735546)
        QTest::newRow("the FUSE mount given") << quint64(0) << true;
}

void tst_copyBatch::eachCopyIsFlushedBeforeItsNameWhereASyncStopsShort()
{
    QFETCH(quint64, type);
    QFETCH(bool, eachFlushed);
    const auto dirHolder = KilledRunsFolder();
    const QString src = dirHolder->filePath("src"), dst = dirHolder->filePath("dst");
    QVERIFY(QDir().mkpath(src) && QDir().mkpath(dst + "/sub"));
    FlushSeen seen{dst, {}, {}, {}};
    QStringList targets;
    for (int i = 0; i < 6; ++i) {
        // Two folders, so the file system is looked at more than once.
        const QString name = QStringLiteral("%1f%2").arg(i >= 3 ? "sub/" : "").arg(i);
        QVERIFY(writeFile(src + "/f" + QString::number(i), content(1000 + i, i)));
        seen.targetOf.insert(content(1000 + i, i), dst + '/' + name);
        targets << dst + '/' + name;
    }
    g_seen = &seen;
    FileTransfer::setFileSystemTypeForTests(type);
    FileTransfer::setFlushFunctionForTests(recordFlush);
    // Also runs when a failed check returns early. Otherwise the hook and the type would carry
    // over into later rows, and g_seen would point to a destroyed local.
    const auto restore = qScopeGuard([] {
        FileTransfer::setFileSystemTypeForTests(0);
        FileTransfer::setFlushFunctionForTests(nullptr);
        g_seen = nullptr;
    });

    // Six copies stay below the bound of 100 files, so they share one batch although they go to
    // two folders.
    FileTransfer::CopyBatch batch(100);
    QList<FileTransfer::CopyBatch::Placed> placed;
    for (int i = 0; i < 6; ++i)
        QVERIFY(batch.add(src + "/f" + QString::number(i), targets[i], {}, placed).ok());
    placed += batch.place();
    QCOMPARE(placed.size(), 6);
    for (int i = 0; i < 6; ++i) {
        QVERIFY(placed[i].outcome.ok());
        QCOMPARE(readFile(targets[i]), content(1000 + i, i));
    }
    QStringList flushed = seen.flushed;
    // The order of the flushes is left open. The targets are already sorted, as f0 to f2 come
    // before sub/f3 to sub/f5.
    flushed.sort();
    // In the ext4 row the hook must not be called for any copy, so the list has to be empty.
    QCOMPARE(flushed, eachFlushed ? targets : QStringList());
    QCOMPARE(seen.namedBeforeFlush, QStringList());
}

QTEST_GUILESS_MAIN(tst_copyBatch)
#include "tst_copyBatch.moc"
