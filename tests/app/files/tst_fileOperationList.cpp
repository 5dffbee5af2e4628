/*
 * Checks how one file operation is written as a line of text and read back, and how paths are
 * turned into copy names and judged as archive or nested targets. The table-driven slots come in
 * pairs: the one ending in _data fills the rows, and Qt Test runs its partner once per row, where
 * QFETCH looks the columns up by name and type, so both must change together. The last two slots
 * build real folders and links in a temporary directory, because their answers depend on what is
 * on disk.
 */
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include "app/files/dqFileOperationList.h"

// The operation list's line format and the names and path rules the copy engine decides by.
class tst_fileOperationList : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void roundTrip_data();
    void roundTrip();
    void readsPlainLines_data();
    void readsPlainLines();
    void copyNames_data();
    void copyNames();
    void archiveTargets();
    void sameOrBelowResolvesLinks();
};

void tst_fileOperationList::initTestCase()
{
    // The names and lines never depend on the locale: a German one would group 1000 as "1.000".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
}

void tst_fileOperationList::roundTrip_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<QString>("line");
    QTest::newRow("finder line") << "/d/a.qmz" << "" << "FO_COPY" << "/d/a.qmz||FO_COPY";
    QTest::newRow("filled") << "/d/a.qmz" << "/e/a.qmz" << "FO_MOVE" << "/d/a.qmz|/e/a.qmz|FO_MOVE";
    QTest::newRow("folder") << "/d/sub" << "/e/sub/" << "FO_COPY" << "/d/sub|/e/sub/|FO_COPY";
    // A bar separates the fields, so one inside a path has to be written as %7C, or the line would
    // split in the wrong place.
    QTest::newRow("bar in path") << "/d/a|b.qmz" << "/e/x|y/" << "FO_COPY" << "/d/a%7Cb.qmz|/e/x%7Cy/|FO_COPY";
    // The percent sign is escaped as well: a name that really contains %7C becomes %257C and reads
    // back as %7C, not as a bar.
    QTest::newRow("percent in path") << "/d/100%7C.txt" << "/e/%" << "FO_DELETE" << "/d/100%257C.txt|/e/%25|FO_DELETE";
    QTest::newRow("blanks and unicode") << "/d/Läufer 1.qmz" << "" << "FO_DELETE" << "/d/Läufer 1.qmz||FO_DELETE";
    const QString raw = QStringLiteral("/d/bad") + QChar(0xDCFF) + "name.qmz";   // a byte that is not UTF-8
    QTest::newRow("name that is not text") << raw << raw << "FO_COPY" << raw + "|" + raw + "|FO_COPY";
}

void tst_fileOperationList::roundTrip()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, tag);
    QFETCH(QString, line);
    const FileOperationLine item{source, target, tag};
    QCOMPARE(WriteOperationLine(item), line);
    QCOMPARE(ParseOperationLine(line), item);
    // The same line twice must give two items: the list parser may not merge duplicates.
    QCOMPARE(ParseOperationList({WriteOperationLine(item), WriteOperationLine(item)}),
             (QList<FileOperationLine>{item, item}));
}

void tst_fileOperationList::readsPlainLines_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("tag");
    QTest::newRow("source only") << "/d/a" << "/d/a" << "" << "";
    QTest::newRow("no tag") << "/d/a|/e/a" << "/d/a" << "/e/a" << "";
    QTest::newRow("empty") << "" << "" << "" << "";
    // Reading is not general percent-decoding: %41 stays as it is and does not become A.
    QTest::newRow("unknown escape kept") << "/d/%41|x|FO_COPY" << "/d/%41" << "x" << "FO_COPY";
}

void tst_fileOperationList::readsPlainLines()
{
    QFETCH(QString, line);
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(QString, tag);
    const FileOperationLine item = ParseOperationLine(line);
    QCOMPARE(item.source, source);
    QCOMPARE(item.target, target);
    QCOMPARE(item.tag, tag);
}

void tst_fileOperationList::copyNames_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("name");
    QTest::newRow("first") << "/d/a.qmz" << 0 << "/d/a(copy).qmz";
    QTest::newRow("second") << "/d/a.qmz" << 1 << "/d/a(copy1).qmz";
    QTest::newRow("tenth") << "/d/a.qmz" << 10 << "/d/a(copy10).qmz";
    QTest::newRow("thousandth, no grouping") << "/d/a.qmz" << 1000 << "/d/a(copy1000).qmz";
    QTest::newRow("last dot") << "/d/a.b.qmz" << 0 << "/d/a.b(copy).qmz";
    QTest::newRow("no extension") << "/d/readme" << 2 << "/d/readme(copy2)";
    QTest::newRow("dotted folder") << "/d.x/readme" << 0 << "/d.x/readme(copy)";
    // The last dot starts the extension even when it is the first character, so the part before it
    // is empty and (copy) lands in front.
    QTest::newRow("dot file") << "/d/.profile" << 0 << "/d/(copy).profile";
}

void tst_fileOperationList::copyNames()
{
    QFETCH(QString, path);
    QFETCH(int, n);
    QFETCH(QString, name);
    QCOMPARE(CopyCandidateName(path, n), name);
}

void tst_fileOperationList::archiveTargets()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.path() + "/plain"));
    QVERIFY(QDir().mkpath(dir.path() + "/real.dir"));
    QVERIFY(QFile::link(dir.path() + "/real.dir", dir.path() + "/Backup.Zip"));
    // These paths need not exist: the folder's name decides, in upper or lower case.
    QVERIFY(IsArchiveTarget("/x/backup.zip/a.qmz"));
    QVERIFY(IsArchiveTarget("/x/BACKUP.ZIP/sub/"));
    QVERIFY(!IsArchiveTarget("/x/backup.zip"));            // the file name itself is not a folder
    QVERIFY(!IsArchiveTarget("/x/backup.zipper/a.qmz"));
    QVERIFY(!IsArchiveTarget(dir.path() + "/plain/a.zip"));
    // Links are resolved: the folder behind "Backup.Zip" is an ordinary one.
    QVERIFY(!IsArchiveTarget(dir.path() + "/Backup.Zip/a.qmz"));
}

void tst_fileOperationList::sameOrBelowResolvesLinks()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.path() + "/src/sub"));
    QVERIFY(QFile::link(dir.path() + "/src", dir.path() + "/alias"));
    QVERIFY(IsSameOrBelow(dir.path() + "/src", dir.path() + "/src/"));
    QVERIFY(IsSameOrBelow(dir.path() + "/src/", dir.path() + "/src/sub/new/"));
    // The last part does not exist yet, but the link above it does and must be followed: alias/new
    // means src/new.
    QVERIFY(IsSameOrBelow(dir.path() + "/src", dir.path() + "/alias/new"));
    QVERIFY(IsSameOrBelow(dir.path() + "/src/../src", dir.path() + "/src/x"));
    // The name src2 begins with the letters of src, so a plain prefix comparison would accept it;
    // the match has to end at a folder boundary.
    QVERIFY(!IsSameOrBelow(dir.path() + "/src", dir.path() + "/src2/"));
    QVERIFY(!IsSameOrBelow(dir.path() + "/src/sub", dir.path() + "/src/"));
}

QTEST_MAIN(tst_fileOperationList)
#include "tst_fileOperationList.moc"
