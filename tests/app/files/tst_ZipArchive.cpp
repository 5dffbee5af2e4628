/*
 * Drives ZipWriter and ZipReader against real files in temporary folders and checks what is on
 * disk after a success and after a failure. Archives come either from ZipWriter or from RawZip,
 * which builds them from RawZipEntry records so that a test can set flags, sizes and attributes
 * itself. The reading tests open such an archive, take an entry from the reader's list and pass it
 * to extract. File modes depend on the umask of the whole process, so the tests that compare modes
 * set it first and put it back on leaving. Failure tests compare the folder listing as well as the
 * status, because a leftover temporary file shows up in the listing.
 */
#include "app/files/ZipArchive.h"
#include "tests/app/files/ZipFixture.h"
#include "tests/support/FileFixture.h"
#include "platform/files/FileNameBytes.h"

#include <QDir>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

// The fixed seed gives the same bytes on each call and each run, so a failure can be repeated.
// Random bytes hardly shrink under deflate, which keeps an archive of them about as large as the
// input; the disk-full test counts on that.
QByteArray randomBytes(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator gen(42);
    // The upper bound of bounded() is exclusive, so values run from 0 to 255 and zero bytes occur
    // in the content too.
    for (char &c : b)
        c = char(gen.bounded(256));
    return b;
}

// The mask drops the file type and keeps the permission bits: 0100644 becomes 0644. A failed stat
// gives 0, which equals none of the modes the tests expect, so a missing file fails the comparison
// instead of passing it.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

class tst_ZipArchive : public QObject
{
    Q_OBJECT
private slots:
    void entryNameProblem_data();
    void entryNameProblem();
    void writeAndExtractRoundTrip();
    void writeFailureKeepsOldArchive();
    void diskFullKeepsOldArchive_data();
    void diskFullKeepsOldArchive();
    void archiveNoMoreReadableThanItsFile_data();
    void archiveNoMoreReadableThanItsFile();
    void hostileArchiveRefused_data();
    void hostileArchiveRefused();
    void oldCodePageNamesAreRead();
    void damagedEntryLeavesTargetIntact();
    void refusedCheckLeavesTargetIntact();
    void linkedFolderIsNotFollowed();
    void everyNameRestoresByteIdentical_data();
    void everyNameRestoresByteIdentical();
    void restoredModeFollowsEntry_data();
    void restoredModeFollowsEntry();
};

void tst_ZipArchive::entryNameProblem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "demo.qmz" << true;
    QTest::newRow("sub folder") << "data/demo.qmz" << true;
    // A trailing slash is how a zip archive marks a folder entry, so the empty part after it is no
    // fault, unlike the empty part in "data//demo.qmz" below.
    QTest::newRow("folder entry") << "data/" << true;
    QTest::newRow("blank inside") << "my data.qmz" << true;
    // Two dots matter only when they are a whole path part; inside a name they are ordinary
    // characters.
    QTest::newRow("dots in name") << "a..b.qmz" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("parent") << "../demo.qmz" << false;
    // The first ".." only returns from data to the target folder, the second climbs above it. A
    // check of the start of the name would miss this.
    QTest::newRow("parent inside") << "data/../../demo.qmz" << false;
    QTest::newRow("parent only") << ".." << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("drive") << "C:demo.qmz" << false;
    QTest::newRow("backslash parent") << "..\\demo.qmz" << false;
    QTest::newRow("backslash absolute") << "\\Windows\\demo.qmz" << false;
    QTest::newRow("dot part") << "./demo.qmz" << false;
    QTest::newRow("double slash") << "data//demo.qmz" << false;
    QTest::newRow("control character") << "demo\n.qmz" << false;
    // The refused form is a leading dot, the name, ".part-", a number, a dash and a short
    // random-looking tail. The last row has no number, so it counts as an ordinary name.
    QTest::newRow("side-file form") << ".demo.qmz.part-123-abcdef" << false;
    QTest::newRow("side-file form in a folder") << "data/.demo.qmz.part-1-Ab12Cd" << false;
    QTest::newRow("like a side file, no pid") << ".demo.qmz.part-Ab12Cd" << true;
}

// An empty answer means the name is acceptable. Only that is compared here; the wording of the
// problem is left open.
void tst_ZipArchive::entryNameProblem()
{
    QFETCH(QString, name);
    QFETCH(bool, safe);
    QCOMPARE(ZipEntryNameProblem(name).isEmpty(), safe);
}

void tst_ZipArchive::writeAndExtractRoundTrip()
{
    // A fixed umask, so a new file's mode (0644) differs from a temporary file's (0600).
    const mode_t oldMask = ::umask(022);
    const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
    QTemporaryDir dir;
    // Half a megabyte of one letter deflates to almost nothing while the 300000 random bytes stay
    // about as they are. The archive therefore lands well below the 800000 bytes of content, and
    // both kinds of data pass through the round trip.
    const QByteArray content = randomBytes(300000) + QByteArray(500000, 'x');
    QVERIFY(WriteBytes(dir.filePath("demo.qmz"), content));
    const QString archive = dir.filePath("backup/demo.zip");
    QVERIFY(QDir().mkpath(dir.filePath("backup")));

    const ZipWriter::Result written = ZipWriter::writeSingleFile(archive, dir.filePath("demo.qmz"), "demo.qmz");
    QVERIFY2(written.status == ZipWriter::Status::Ok, qPrintable(written.error));
    QCOMPARE(FileTree(dir.filePath("backup")), QStringList{"demo.zip"});   // no temporary file left
    QVERIFY(QFileInfo(archive).size() < content.size());              // deflated
    QCOMPARE(modeOf(archive), mode_t(0644));   // a new file's mode, not owner-only
    // 0640 differs from the 0644 of a new file and from the 0600 of a temporary file, so the check
    // after the second write shows that the mode came from the archive being replaced.
    QVERIFY(::chmod(QFile::encodeName(archive).constData(), 0640) == 0);
    QCOMPARE(int(ZipWriter::writeSingleFile(archive, dir.filePath("demo.qmz"), "demo.qmz").status),
             int(ZipWriter::Status::Ok));
    QCOMPARE(modeOf(archive), mode_t(0640));   // the replaced archive's mode is kept

    ZipReader reader;
    QVERIFY2(reader.open(archive), qPrintable(reader.errorText()));
    QCOMPARE(reader.entries().size(), 1);
    const ZipReader::Entry entry = reader.entries().constFirst();
    QCOMPARE(entry.name, QString("demo.qmz"));
    QCOMPARE(entry.size, qint64(content.size()));
    // This folder does not exist yet; extract has to create it.
    const QString out = dir.filePath("out");
    QCOMPARE(int(reader.extract(entry, out).status), int(ZipReader::ExtractStatus::Ok));
    QCOMPARE(ReadBytes(out + "/demo.qmz"), content);
    QCOMPARE(FileTree(out), QStringList{"demo.qmz"});
    QCOMPARE(modeOf(out + "/demo.qmz"), mode_t(0644));
}

void tst_ZipArchive::writeFailureKeepsOldArchive()
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("demo.zip");
    QVERIFY(WriteBytes(archive, "the older archive"));
    // The source file was not created, so the write has to fail. The older archive is plain text,
    // and any early truncation or replacement would show in its bytes.
    const ZipWriter::Result result = ZipWriter::writeSingleFile(archive, dir.filePath("missing.qmz"), "missing.qmz");
    QCOMPARE(int(result.status), int(ZipWriter::Status::Failed));
    QVERIFY(!result.error.isEmpty());
    QCOMPARE(ReadBytes(archive), QByteArray("the older archive"));
    QCOMPARE(FileTree(dir.path()), QStringList{"demo.zip"});
}

void tst_ZipArchive::diskFullKeepsOldArchive_data()
{
    // Where the disk fills up, as a share of the finished archive's size.
    QTest::addColumn<double>("share");
    // A share of 0 gives a limit of zero bytes, so not even the first byte can be stored.
    QTest::newRow("at the first write") << 0.0;
    QTest::newRow("inside the data") << 0.5;
    // For an archive of about 1 MiB this stops roughly 105 bytes before the end, close to the
    // directory that a zip file keeps last. Nearly everything has been written by then, and the
    // old archive must still survive.
    QTest::newRow("at the directory") << 0.9999;
}

void tst_ZipArchive::diskFullKeepsOldArchive()
{
    QFETCH(double, share);
    QTemporaryDir dir;
    QVERIFY(WriteBytes(dir.filePath("demo.qmz"), randomBytes(1 << 20)));
    // An unlimited first run tells how large the finished archive gets, so the limit can be set as
    // a share of it. The result is removed afterwards to keep it out of the final folder listing.
    QCOMPARE(int(ZipWriter::writeSingleFile(dir.filePath("whole.zip"), dir.filePath("demo.qmz"), "demo.qmz").status),
             int(ZipWriter::Status::Ok));
    const qint64 whole = QFileInfo(dir.filePath("whole.zip")).size();
    QVERIFY(QFile::remove(dir.filePath("whole.zip")));
    const QString archive = dir.filePath("demo.zip");
    QVERIFY(WriteBytes(archive, "the older archive"));
    ZipWriter::Result result;
    {
        // The limit object lives only in this block, so it covers the one write under test and not
        // the checks that follow. With a share of 0.5 and an archive of 1050000 bytes the limit is
        // 525000.
        FileSizeLimit full(rlim_t(whole * share));
        result = ZipWriter::writeSingleFile(archive, dir.filePath("demo.qmz"), "demo.qmz");
    }
    QCOMPARE(int(result.status), int(ZipWriter::Status::DiskFull));
    // Writing past a process's file size limit fails with EFBIG, not with the ENOSPC of a disk
    // that is really full. The writer has to report DiskFull for it and pass on the system's own
    // text.
    QVERIFY2(result.error.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(result.error));
    QCOMPARE(ReadBytes(archive), QByteArray("the older archive"));
    QCOMPARE(FileTree(dir.path()), (QStringList{"demo.qmz", "demo.zip"}));
}

void tst_ZipArchive::archiveNoMoreReadableThanItsFile_data()
{
    QTest::addColumn<int>("fileMode");
    QTest::addColumn<int>("oldArchiveMode");   // 0: no archive yet
    QTest::addColumn<int>("archiveMode");
    QTest::newRow("private file") << 0600 << 0 << 0600;
    QTest::newRow("shared file") << 0644 << 0 << 0644;
    QTest::newRow("private file over a shared archive") << 0600 << 0664 << 0600;
    // The result is what both modes allow: 0640 & 0666 is 0640. Keeping the old archive's mode
    // alone would let others read data that the file itself hides from them.
    QTest::newRow("group file over a shared archive") << 0640 << 0666 << 0640;
    // The owner's write bit is added, so the archive can be written although its source is
    // read-only; the read bits stay as they were.
    QTest::newRow("read-only file") << 0444 << 0 << 0644;
}

void tst_ZipArchive::archiveNoMoreReadableThanItsFile()
{
    QFETCH(int, fileMode);
    QFETCH(int, oldArchiveMode);
    QFETCH(int, archiveMode);
    const mode_t oldMask = ::umask(022);
    const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
    QTemporaryDir dir;
    const QString file = dir.filePath("demo.qmz");
    const QString archive = dir.filePath("demo.zip");
    QVERIFY(WriteBytes(file, "data"));
    QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(fileMode)) == 0);
    if (oldArchiveMode) {
        QVERIFY(WriteBytes(archive, "old"));
        // chmod is not subject to the umask. Creating the file with 0664 under umask 022 would
        // give 0644 instead.
        QVERIFY(::chmod(QFile::encodeName(archive).constData(), mode_t(oldArchiveMode)) == 0);
    }
    QCOMPARE(int(ZipWriter::writeSingleFile(archive, file, "demo.qmz").status), int(ZipWriter::Status::Ok));
    QCOMPARE(int(modeOf(archive)), archiveMode);
}

void tst_ZipArchive::hostileArchiveRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("reason");
    auto one = [](RawZipEntry e) { return RawZip({e}); };
    const QByteArray data = "hello";

    QTest::newRow("empty file") << QByteArray() << "not a zip archive";
    QTest::newRow("not zip") << QByteArray("This is just text, no archive at all.") << "not a zip archive";
    const QByteArray good = RawZip({{"a.qmz", QByteArray(4000, 'a'), true}, {"b.qmz", data}});
    // A zip file's directory stands at its end, so the first half has lost it and cannot be
    // recognised as an archive.
    QTest::newRow("truncated") << good.left(good.size() / 2) << "not a zip archive";
    QTest::newRow("no entries") << RawZip({}) << "holds no files";
    QTest::newRow("parent") << one({"../evil.qmz", data}) << "leads out";
    QTest::newRow("deep parent") << one({"a/../../evil.qmz", data}) << "leads out";
    QTest::newRow("absolute") << one({"/tmp/evil.qmz", data}) << "absolute";
    QTest::newRow("backslash") << one({"..\\evil.qmz", data}) << "backslash";
    QTest::newRow("drive") << one({"C:evil.qmz", data}) << "drive letter";
    RawZipEntry link{"link.qmz", "/etc/passwd"};
    // The upper 16 bits of the external attributes hold the Unix mode. 0120777 is the symbolic
    // link type plus 0777, which shifted gives 0xA1FF0000; the cast to quint32 comes first because
    // the shift would overflow a signed int.
    link.externalAttributes = quint32(0120777) << 16;
    QTest::newRow("symbolic link") << one(link) << "symbolic link";
    RawZipEntry locked{"secret.qmz", data};
    // Bit 0 is the zip flag for an encrypted entry. It is added to the flags already set, so the
    // name is still read as before.
    locked.flags |= 0x0001;
    QTest::newRow("encrypted") << one(locked) << "password";
    QTest::newRow("duplicate") << RawZip({{"a.qmz", data}, {"a.qmz", "other"}}) << "twice";
    // 0xC3 opens a two-byte UTF-8 sequence and needs a byte from 0x80 to 0xBF next, but 0x28 is an
    // opening parenthesis.
    RawZipEntry badName{"caf\xc3\x28.qmz", data};   // marked UTF-8, but is not
    QTest::newRow("not UTF-8") << one(badName) << "an entry name is not readable text";
    RawZipEntry bomb{"bomb.qmz", QByteArray(1000, '\0'), true};
    // 0xF0000000 is 4026531840, above the 2147483647 that a signed 32-bit size can hold, while the
    // entry really carries 1000 bytes. The refusal has to come from the declared size, before
    // anything is unpacked.
    bomb.declaredSize = qint64(0xF0000000u);
    QTest::newRow("4 GB declared") << one(bomb) << "more than 2 GB";
    QList<RawZipEntry> many;
    // The names f0.qmz to f9999.qmz all differ, so the refusal is about the number of entries and
    // not about a duplicate.
    for (int i = 0; i < 10000; ++i)
        many << RawZipEntry{QByteArray("f") + QByteArray::number(i) + ".qmz", "x"};
    QTest::newRow("10000 entries") << RawZip(many) << "10000 files";
}

void tst_ZipArchive::hostileArchiveRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(WriteBytes(dir.filePath("hostile.zip"), bytes));
    ZipReader reader;
    // The refusal has to come from open itself, before a caller has an entry to extract. The empty
    // list checked below means that one bad entry withdraws the good ones beside it too.
    QVERIFY(!reader.open(dir.filePath("hostile.zip")));
    QVERIFY2(reader.errorText().contains(reason), qPrintable(reader.errorText()));
    QVERIFY(reader.entries().isEmpty());
    QCOMPARE(FileTree(dir.path()), QStringList{"hostile.zip"});
}

void tst_ZipArchive::oldCodePageNamesAreRead()
{
    // Names not marked as UTF-8 are the old DOS code page: 0x82 is "é".
    RawZipEntry entry{"caf\x82.qmz", "data"};
    // This clears the UTF-8 mark that an entry otherwise carries. With the mark, a lone 0x82 would
    // be refused as unreadable text.
    entry.flags = 0;
    QTemporaryDir dir;
    QVERIFY(WriteBytes(dir.filePath("old.zip"), RawZip({entry})));
    ZipReader reader;
    QVERIFY2(reader.open(dir.filePath("old.zip")), qPrintable(reader.errorText()));
    QCOMPARE(reader.entries().constFirst().name, QString::fromUtf8("café.qmz"));
    const ZipReader::ExtractResult result = reader.extract(reader.entries().constFirst(), dir.filePath("out"));
    QVERIFY2(result.status == ZipReader::ExtractStatus::Ok, qPrintable(result.error));
    QCOMPARE(ReadBytes(dir.filePath(QString::fromUtf8("out/café.qmz"))), QByteArray("data"));
}

void tst_ZipArchive::damagedEntryLeavesTargetIntact()
{
    RawZipEntry entry{"demo.qmz", QByteArray(20000, 'n'), true};
    entry.badCrc = true;
    QTemporaryDir dir;
    QVERIFY(WriteBytes(dir.filePath("bad.zip"), RawZip({entry})));
    QVERIFY(QDir().mkpath(dir.filePath("out")));
    QVERIFY(WriteBytes(dir.filePath("out/demo.qmz"), "old data"));
    ZipReader reader;
    // Opening succeeds because the wrong checksum comes to light only when the entry's data is
    // read, which extract does.
    QVERIFY(reader.open(dir.filePath("bad.zip")));
    const ZipReader::ExtractResult result = reader.extract(reader.entries().constFirst(), dir.filePath("out"));
    QCOMPARE(int(result.status), int(ZipReader::ExtractStatus::Failed));
    QVERIFY2(result.error.contains("damaged"), qPrintable(result.error));
    QCOMPARE(ReadBytes(dir.filePath("out/demo.qmz")), QByteArray("old data"));
    QCOMPARE(FileTree(dir.filePath("out")), QStringList{"demo.qmz"});
}

void tst_ZipArchive::refusedCheckLeavesTargetIntact()
{
    QTemporaryDir dir;
    QVERIFY(WriteBytes(dir.filePath("a.zip"), RawZip({{"demo.qmz", "new data"}})));
    QVERIFY(QDir().mkpath(dir.filePath("out")));
    QVERIFY(WriteBytes(dir.filePath("out/demo.qmz"), "old data"));
    ZipReader reader;
    QVERIFY(reader.open(dir.filePath("a.zip")));
    QString seen;
    // The check runs on the finished temporary file, before it takes the target's place. Returning
    // false stops the replacement, and the text stored through why becomes the error of the
    // result.
    const ZipReader::ExtractResult result = reader.extract(
        reader.entries().constFirst(), dir.filePath("out"), [&](const QString &temp, QString *why) {
            seen = ReadBytes(temp);
            *why = "not ours";
            return false;
        });
    QCOMPARE(seen, QString("new data"));
    QCOMPARE(int(result.status), int(ZipReader::ExtractStatus::Refused));
    QCOMPARE(result.error, QString("not ours"));
    QCOMPARE(FileTree(dir.filePath("out")), QStringList{"demo.qmz"});
    QCOMPARE(ReadBytes(dir.filePath("out/demo.qmz")), QByteArray("old data"));
}

void tst_ZipArchive::linkedFolderIsNotFollowed()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.filePath("out")));
    QVERIFY(QDir().mkpath(dir.filePath("elsewhere")));
    // The entry name sub/demo.qmz is harmless as text, so open accepts it. Only a look at the
    // target folder shows that sub is a link leading elsewhere, so extract is what has to refuse.
    QVERIFY(QFile::link(dir.filePath("elsewhere"), dir.filePath("out/sub")));
    QVERIFY(WriteBytes(dir.filePath("a.zip"), RawZip({{"sub/demo.qmz", "data"}})));
    ZipReader reader;
    QVERIFY(reader.open(dir.filePath("a.zip")));
    QCOMPARE(int(reader.extract(reader.entries().constFirst(), dir.filePath("out")).status),
             int(ZipReader::ExtractStatus::Refused));
    QVERIFY(FileTree(dir.filePath("elsewhere")).isEmpty());
}

// No GUI application object is created, so these tests run without a display.
QTEST_GUILESS_MAIN(tst_ZipArchive)
#include "tst_ZipArchive.moc"

void tst_ZipArchive::everyNameRestoresByteIdentical_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("stored");   // false: the backup refuses before writing
    QTest::newRow("plain") << QByteArray("demo.qmz") << true;
    QTest::newRow("backslash") << QByteArray("back\\slash.qmz") << true;
    QTest::newRow("line feed") << QByteArray("new\nline.qmz") << true;
    QTest::newRow("tab") << QByteArray("tab\tx.qmz") << true;
    QTest::newRow("drive-like") << QByteArray("Q:2024.qmz") << true;
    // The bytes 0xE9 and 0xFF do not form valid UTF-8 here. The name has to survive as bytes,
    // since a detour through plain text would lose them.
    QTest::newRow("not UTF-8") << QByteArray("Dat\xe9\xff.qmz") << true;
    QTest::newRow("all at once") << QByteArray("C:\\\x01\x7f\xfe%.qmz") << true;
    QTest::newRow("like the safe form") << QByteArray("back_slash.qmz") << true;
    QTest::newRow("percent signs") << QByteArray("100%25.qmz") << true;
    QTest::newRow("side-file form") << QByteArray(".demo.qmz.part-1-abcdef") << false;
}

// Several of these names hold a backslash, a drive-like start or a control character, which
// ZipEntryNameProblem refuses when they stand openly in an archive. The writer and the reader
// together must still bring them back byte for byte, or the writer must refuse.
void tst_ZipArchive::everyNameRestoresByteIdentical()
{
    QFETCH(QByteArray, name);
    QFETCH(bool, stored);
    QTemporaryDir dir;
    const auto removeAll = qScopeGuard([&dir] { RemoveTree(dir.path()); });   // QDir cannot name them
    // Joins the path as bytes and decodes it once at the end, so bytes that are not UTF-8 reach
    // the file system unchanged.
    const auto path = [&dir](const QByteArray &relative) {
        return FileNameBytes::decode(QFile::encodeName(dir.path()) + '/' + relative);
    };
    // The archive and the restore live in folders whose names are not UTF-8 either.
    QVERIFY(MakeFolders(path("src")) && MakeFolders(path("arch\xff")));
    const QByteArray content = randomBytes(5000);
    const QString source = path("src/" + name);
    QVERIFY(WriteBytes(source, content));
    const QString archive = path("arch\xff/a.zip");

    const ZipWriter::Result written = ZipWriter::writeSingleFile(archive, source, FileNameBytes::decode(name));
    if (!stored) {
        QCOMPARE(int(written.status), int(ZipWriter::Status::Failed));
        QCOMPARE(written.error, QString("The file's name cannot be stored so that it restores as it is."));
        // The archive folder must be empty: the refusal comes without a partial archive or a side
        // file left behind.
        QCOMPARE(FileNameBytes::entryNames(path("arch\xff")), QStringList());
        return;
    }
    QVERIFY2(written.status == ZipWriter::Status::Ok, qPrintable(written.error));
    ZipReader reader;
    QVERIFY2(reader.open(archive), qPrintable(reader.errorText()));
    QCOMPARE(reader.entries().size(), 1);
    QCOMPARE(FileNameBytes::encode(reader.entries().constFirst().name), name);
    const QString out = path("out\xfe");
    QCOMPARE(int(reader.extract(reader.entries().constFirst(), out).status), int(ZipReader::ExtractStatus::Ok));
    QCOMPARE(FileNameBytes::entryNames(out), QStringList{FileNameBytes::decode(name)});
    QCOMPARE(ReadBytes(path("out\xfe/" + name)), content);
}

void tst_ZipArchive::restoredModeFollowsEntry_data()
{
    QTest::addColumn<int>("recorded");   // the entry's mode; 0: the archive records none
    QTest::addColumn<int>("existing");   // the mode of a file already there; -1: none
    QTest::addColumn<int>("expected");
    QTest::newRow("private entry") << 0600 << -1 << 0600;
    QTest::newRow("group entry") << 0640 << -1 << 0640;
    QTest::newRow("shared entry") << 0644 << -1 << 0644;
    // The group and other write bits fall to the umask: 0666 & ~022 is 0644.
    QTest::newRow("writable by all") << 0666 << -1 << 0644;
    // Execute bits are not restored, so 0755 ends as 0644 and not as the 0755 that the umask alone
    // would leave.
    QTest::newRow("executable") << 0755 << -1 << 0644;
    QTest::newRow("no mode recorded") << 0 << -1 << 0644;
    // An existing file's mode wins over the recorded one in both directions, here the wider and in
    // the next row the narrower.
    QTest::newRow("private over shared file") << 0600 << 0644 << 0644;
    QTest::newRow("shared over private file") << 0644 << 0600 << 0600;
}

void tst_ZipArchive::restoredModeFollowsEntry()
{
    QFETCH(int, recorded);
    QFETCH(int, existing);
    QFETCH(int, expected);
    const mode_t oldMask = ::umask(022);
    const auto restoreMask = qScopeGuard([oldMask] { ::umask(oldMask); });
    QTemporaryDir dir;
    RawZipEntry entry{"demo.qmz", "data"};
    // The recorded value is the regular file type 0100000 joined with the permissions, moved into
    // the upper 16 bits: 0600 becomes 0x81800000. For 0 the attributes stay untouched, so the
    // archive records no mode.
    if (recorded)
        entry.externalAttributes = quint32(0100000 | recorded) << 16;
    QVERIFY(WriteBytes(dir.filePath("a.zip"), RawZip({entry})));
    const QString out = dir.filePath("out");
    QVERIFY(QDir().mkpath(out));
    // The test is for -1 and not for zero, because a mode of 0 is a possible mode while a negative
    // number is none.
    if (existing >= 0) {
        QVERIFY(WriteBytes(out + "/demo.qmz", "old"));
        QVERIFY(::chmod(QFile::encodeName(out + "/demo.qmz").constData(), mode_t(existing)) == 0);
    }
    ZipReader reader;
    QVERIFY2(reader.open(dir.filePath("a.zip")), qPrintable(reader.errorText()));
    QCOMPARE(int(reader.extract(reader.entries().constFirst(), out).status), int(ZipReader::ExtractStatus::Ok));
    QCOMPARE(ReadBytes(out + "/demo.qmz"), QByteArray("data"));
    QCOMPARE(int(modeOf(out + "/demo.qmz")), expected);
}
