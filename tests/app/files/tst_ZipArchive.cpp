#include "app/files/ZipArchive.h"
#include "tests/app/files/ZipFixture.h"
#include "tests/support/FileFixture.h"

#include <QDir>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

QByteArray randomBytes(int size)
{
    QByteArray b(size, Qt::Uninitialized);
    QRandomGenerator gen(42);
    for (char &c : b)
        c = char(gen.bounded(256));
    return b;
}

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
};

void tst_ZipArchive::entryNameProblem_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("safe");
    QTest::newRow("plain") << "demo.qmz" << true;
    QTest::newRow("sub folder") << "data/demo.qmz" << true;
    QTest::newRow("folder entry") << "data/" << true;
    QTest::newRow("blank inside") << "my data.qmz" << true;
    QTest::newRow("dots in name") << "a..b.qmz" << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("parent") << "../demo.qmz" << false;
    QTest::newRow("parent inside") << "data/../../demo.qmz" << false;
    QTest::newRow("parent only") << ".." << false;
    QTest::newRow("absolute") << "/etc/passwd" << false;
    QTest::newRow("drive") << "C:demo.qmz" << false;
    QTest::newRow("backslash parent") << "..\\demo.qmz" << false;
    QTest::newRow("backslash absolute") << "\\Windows\\demo.qmz" << false;
    QTest::newRow("dot part") << "./demo.qmz" << false;
    QTest::newRow("double slash") << "data//demo.qmz" << false;
    QTest::newRow("control character") << "demo\n.qmz" << false;
}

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
    const QByteArray content = randomBytes(300000) + QByteArray(500000, 'x');
    QVERIFY(WriteBytes(dir.filePath("demo.qmz"), content));
    const QString archive = dir.filePath("backup/demo.zip");
    QVERIFY(QDir().mkpath(dir.filePath("backup")));

    const ZipWriter::Result written = ZipWriter::writeSingleFile(archive, dir.filePath("demo.qmz"), "demo.qmz");
    QVERIFY2(written.status == ZipWriter::Status::Ok, qPrintable(written.error));
    QCOMPARE(FileTree(dir.filePath("backup")), QStringList{"demo.zip"});   // no temporary file left
    QVERIFY(QFileInfo(archive).size() < content.size());              // deflated
    QCOMPARE(modeOf(archive), mode_t(0644));   // a new file's mode, not owner-only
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
    QTest::newRow("at the first write") << 0.0;
    QTest::newRow("inside the data") << 0.5;
    QTest::newRow("at the directory") << 0.9999;
}

void tst_ZipArchive::diskFullKeepsOldArchive()
{
    QFETCH(double, share);
    QTemporaryDir dir;
    QVERIFY(WriteBytes(dir.filePath("demo.qmz"), randomBytes(1 << 20)));
    QCOMPARE(int(ZipWriter::writeSingleFile(dir.filePath("whole.zip"), dir.filePath("demo.qmz"), "demo.qmz").status),
             int(ZipWriter::Status::Ok));
    const qint64 whole = QFileInfo(dir.filePath("whole.zip")).size();
    QVERIFY(QFile::remove(dir.filePath("whole.zip")));
    const QString archive = dir.filePath("demo.zip");
    QVERIFY(WriteBytes(archive, "the older archive"));
    ZipWriter::Result result;
    {
        FileSizeLimit full(rlim_t(whole * share));
        result = ZipWriter::writeSingleFile(archive, dir.filePath("demo.qmz"), "demo.qmz");
    }
    QCOMPARE(int(result.status), int(ZipWriter::Status::DiskFull));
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
    QTest::newRow("group file over a shared archive") << 0640 << 0666 << 0640;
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
    QTest::newRow("truncated") << good.left(good.size() / 2) << "not a zip archive";
    QTest::newRow("no entries") << RawZip({}) << "holds no files";
    QTest::newRow("parent") << one({"../evil.qmz", data}) << "leads out";
    QTest::newRow("deep parent") << one({"a/../../evil.qmz", data}) << "leads out";
    QTest::newRow("absolute") << one({"/tmp/evil.qmz", data}) << "absolute";
    QTest::newRow("backslash") << one({"..\\evil.qmz", data}) << "backslash";
    QTest::newRow("drive") << one({"C:evil.qmz", data}) << "drive letter";
    RawZipEntry link{"link.qmz", "/etc/passwd"};
    link.externalAttributes = quint32(0120777) << 16;
    QTest::newRow("symbolic link") << one(link) << "symbolic link";
    RawZipEntry locked{"secret.qmz", data};
    locked.flags |= 0x0001;
    QTest::newRow("encrypted") << one(locked) << "password";
    QTest::newRow("duplicate") << RawZip({{"a.qmz", data}, {"a.qmz", "other"}}) << "twice";
    RawZipEntry badName{"caf\xc3\x28.qmz", data};   // marked UTF-8, but is not
    QTest::newRow("not UTF-8") << one(badName) << "an entry name is not readable text";
    RawZipEntry bomb{"bomb.qmz", QByteArray(1000, '\0'), true};
    bomb.declaredSize = qint64(0xF0000000u);
    QTest::newRow("4 GB declared") << one(bomb) << "more than 2 GB";
    QList<RawZipEntry> many;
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
    QVERIFY(!reader.open(dir.filePath("hostile.zip")));
    QVERIFY2(reader.errorText().contains(reason), qPrintable(reader.errorText()));
    QVERIFY(reader.entries().isEmpty());
    QCOMPARE(FileTree(dir.path()), QStringList{"hostile.zip"});
}

void tst_ZipArchive::oldCodePageNamesAreRead()
{
    // Names not marked as UTF-8 are the old DOS code page: 0x82 is "é".
    RawZipEntry entry{"caf\x82.qmz", "data"};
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
    QVERIFY(QFile::link(dir.filePath("elsewhere"), dir.filePath("out/sub")));
    QVERIFY(WriteBytes(dir.filePath("a.zip"), RawZip({{"sub/demo.qmz", "data"}})));
    ZipReader reader;
    QVERIFY(reader.open(dir.filePath("a.zip")));
    QCOMPARE(int(reader.extract(reader.entries().constFirst(), dir.filePath("out")).status),
             int(ZipReader::ExtractStatus::Refused));
    QVERIFY(FileTree(dir.filePath("elsewhere")).isEmpty());
}

QTEST_GUILESS_MAIN(tst_ZipArchive)
#include "tst_ZipArchive.moc"
