/*
 * Checks the conversion between file names as raw bytes and as QString, in both directions. The
 * table feeds valid and broken UTF-8 through decode, then expects encode to give back the exact
 * bytes and readable to show a replacement character for each undecodable byte. The last test
 * takes the same path through a real folder listing.
 */
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/files/FileNameBytes.h"
#include "tests/support/FileFixture.h"

// File names are bytes: any name read from the disk comes back to the same bytes, text shows as
// text, and what is not text shows readably.
class tst_FileNameBytes : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void textIsPlainUtf8();
    void folderListingKeepsRawNames();
};

void tst_FileNameBytes::roundTrip_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    const QString r(QChar::ReplacementCharacter);
    QTest::newRow("ascii") << QByteArray("plain.qmz") << QString("plain.qmz");
    QTest::newRow("utf-8 with 4-byte char") << QByteArray("b\xC3\xA4r\xF0\x9F\x98\x80") << QString::fromUtf8("b\xC3\xA4r\xF0\x9F\x98\x80");
    QTest::newRow("latin-1 byte") << QByteArray("bad\xFFname.qmz") << "bad" + r + "name.qmz";
    // These three bytes are valid UTF-8 for the replacement character itself, so the name looks
    // like a damaged one but holds no raw bytes.
    QTest::newRow("bytes of U+FFFD stay text") << QByteArray("bad\xEF\xBF\xBDname") << "bad" + r + "name";
    // E2 announces three bytes and only two are there, so each of the two is kept and shown on its
    // own.
    QTest::newRow("truncated sequence") << QByteArray("x\xE2\x82") << "x" + r + r;
    // C0 AF is an overlong form of "/" and must not decode to a path separator. The literal is
    // split because "b" would otherwise be read as part of the hex escape.
    QTest::newRow("overlong slash") << QByteArray("a\xC0\xAF" "b") << "a" + r + r + "b";
    // Decoded naively these bytes give U+DC80, half of a surrogate pair, which is not valid in
    // UTF-8.
    QTest::newRow("encoded surrogate") << QByteArray("\xED\xB2\x80") << r + r + r;
    // The bytes would stand for 0x110000, one past the last code point.
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << r + r + r + r;
    QTest::newRow("lone continuation then text") << QByteArray("\x80\xC3\xA4") << r + QString::fromUtf8("\xC3\xA4");
}

void tst_FileNameBytes::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    const QString name = FileNameBytes::decode(bytes);
    QCOMPARE(FileNameBytes::encode(name), bytes);
    QCOMPARE(FileNameBytes::readable(name), shown);
    // A name differs from its readable form exactly when it carries raw bytes: true for the FF
    // row, false for plain text.
    QCOMPARE(FileNameBytes::hasRawBytes(name), name != shown);
    // Joined to a folder, the bytes stay exact.
    QCOMPARE(FileNameBytes::encode("/t\xC3\xA4mp/" + name), "/t\xC3\xA4mp/" + bytes);
}

void tst_FileNameBytes::textIsPlainUtf8()
{
    // U+10080 is a surrogate pair whose low half lies in the escape range: it is text all the same.
    const QString pair = QString::fromUcs4(U"\U00010080x");
    // The pair is D800 DC80, so a check that looks at single code units would take DC80 for a raw
    // byte.
    QVERIFY(!FileNameBytes::hasRawBytes(pair));
    QCOMPARE(FileNameBytes::encode(pair), pair.toUtf8());
    QCOMPARE(FileNameBytes::readable(pair), pair);
}

void tst_FileNameBytes::folderListingKeepsRawNames()
{
    QTemporaryDir dir;
    const QByteArray folder = QFile::encodeName(dir.path()) + "/dir\xFE";
    // The folder and file are made with system calls, so the names reach the disk as these exact
    // bytes.
    QCOMPARE(::mkdir(folder.constData(), 0700), 0);
    const QByteArray file = folder + "/f\xE9.qmz";
    const int fd = ::open(file.constData(), O_CREAT | O_WRONLY, 0600);
    QVERIFY(fd >= 0);
    ::close(fd);
    const QStringList names = FileNameBytes::entryNames(FileNameBytes::decode(folder));
    QCOMPARE(names.size(), 1);
    QCOMPARE(FileNameBytes::encode(FileNameBytes::decode(folder) + "/" + names.first()), file);
    RemoveTree(dir.path());
}

QTEST_GUILESS_MAIN(tst_FileNameBytes)
#include "tst_FileNameBytes.moc"
