/*
 * Checks how a company or customer record becomes text with one line per field, how that text is
 * encoded to bytes and decoded again, and how pasted or loaded lines fill the fields. Position
 * alone ties a line to its field, so the tests fix the order of the fields, the handling of line
 * breaks and the handling of too many or too few lines. The later tests write and read real files
 * in a temporary folder and check which folders are accepted for them.
 */
#include "app/dialogs/qmbRecordDialog.h"
#include "app/dialogs/qmbRecordText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The company and customer text formats, their encodings and where their files may go.
class tst_recordText : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void lineOrder();
    void decode_data();
    void decode();
    void fill_data();
    void fill();
    void files();
    void location_data();
    void location();
};

namespace {

// Gives the first field the caller's text and the others distinct values by position, v2, v3 and
// so on, so a line that lands in the wrong field shows up in the comparison.
QHash<QString, QString> sample(const QStringList &fields, const QString &first)
{
    QHash<QString, QString> values;
    for (int i = 0; i < fields.size(); ++i)
        values.insert(fields.at(i), i == 0 ? first : QStringLiteral("v%1").arg(i + 1));
    return values;
}

} // namespace

void tst_recordText::roundTrip_data()
{
    QTest::addColumn<bool>("company");
    QTest::addColumn<QString>("name");
    // Whether the encoded bytes must start with the UTF-8 mark: plain ASCII goes without it, other
    // text carries it.
    QTest::addColumn<bool>("bom");
    QTest::newRow("company, plain ASCII") << true << "Smith-Jones Co." << false;
    QTest::newRow("company, Latin accents") << true << QString::fromUtf8("Café Müller") << true;
    QTest::newRow("customer, Cyrillic") << false << QString::fromUtf8("ООО Ромашка") << true;
    QTest::newRow("customer, Japanese") << false << QString::fromUtf8("株式会社テスト") << true;
    // The empty name still has to come back as a key with an empty value, because a blank line
    // fills its field.
    QTest::newRow("customer, empty name") << false << QString() << false;
    // The text itself starts with U+FEFF, which has the same bytes as the mark. The encoder writes
    // the mark in front of it and the decoder may remove only that first one, or the name would
    // lose a character.
    QTest::newRow("company, name starting with a zero-width no-break space")
        << true << QString(QChar(0xFEFF)) + "Acme" << true;
}

void tst_recordText::roundTrip()
{
    QFETCH(bool, company);
    QFETCH(QString, name);
    QFETCH(bool, bom);
    const QStringList &fields = company ? CompanyTextFields() : CustomerTextFields();
    const QHash<QString, QString> values = sample(fields, name);
    const QByteArray bytes = EncodeRecordText(RecordText(fields, values));
    QCOMPARE(bytes.startsWith("\xEF\xBB\xBF"), bom);
    const TDecodedText read = DecodeRecordText(bytes);
    QVERIFY2(read.ok, qPrintable(read.error));
    // The whole hash is compared, so a missing, extra or shifted field fails as well as a changed
    // value.
    QCOMPARE(FieldsFromLines(fields, ClipboardLines(read.text), kRecordFieldLength), values);
}

void tst_recordText::lineOrder()
{
    QCOMPARE(CompanyTextFields().size(), 16);
    QCOMPARE(CustomerTextFields().size(), 13);
    // Six of the thirteen fields are given, in another order than the lines. The others must still
    // take a line each, or the positions checked below would shift.
    QHash<QString, QString> values{{"sCustomerName", "Acme"}, {"sTel2", "089"}, {"sTel1", "12345"},
                                   {"sState", "BY"}, {"sCity", "Munich"}, {"sEmail", "a@b.c"}};
    const QString text = RecordText(CustomerTextFields(), values);
    QVERIFY(text.endsWith("a@b.c\r\n"));
    const QStringList lines = text.split("\r\n");
    QCOMPARE(lines.size(), 14);   // 13 lines, each ended by CR LF
    // State comes before city, and the second telephone before the first. Files and clipboard
    // texts depend on these positions.
    QCOMPARE(lines.at(4), QString("BY"));
    QCOMPARE(lines.at(5), QString("Munich"));
    QCOMPARE(lines.at(7), QString("089"));
    QCOMPARE(lines.at(8), QString("12345"));
    // A line break inside a value cannot shift the lines after it.
    const QString broken = RecordText(CompanyTextFields(), {{"sCompanyName", "Two\r\nlines"}, {"sLocalTax", "L"}});
    QCOMPARE(ClipboardLines(broken).size(), 16);
    // The CR LF pair inside the name becomes one blank, not two.
    QCOMPARE(ClipboardLines(broken).constFirst(), QString("Two lines"));
}

void tst_recordText::decode_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("text");   // of a refused file: the reason, when the row names it
    // The literal is split after the mark because a hex escape takes every hex digit that follows,
    // and the c, a and f of "caf" are all hex digits.
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9\r\n") << true
                                     << QString::fromUtf8("café\r\n");
    // The length is given because the text holds zero bytes, at which the constructor without a
    // length would stop: 2 bytes of mark and three code units of 2 bytes make 8.
    QTest::newRow("UTF-16LE with mark") << QByteArray("\xFF\xFE" "A\0\x14\x04\n\0", 8) << true
                                        << QString::fromUtf8("AД\n");
    QTest::newRow("UTF-16BE with mark") << QByteArray("\xFE\xFF" "\0A\x04\x14\0\n", 8) << true
                                        << QString::fromUtf8("AД\n");
    QTest::newRow("UTF-8 without mark") << QByteArray("Stra\xC3\x9F" "e") << true << QString::fromUtf8("Straße");
    // Byte E9 followed by a blank is not valid UTF-8, so an unmarked file falls back to
    // Windows-1252, where 80 is the euro sign and 93 and 94 are the curly quotes.
    QTest::newRow("Windows-1252") << QByteArray("caf\xE9 \x80 \x93x\x94") << true
                                  << QString::fromUtf8("café € “x”");
    QTest::newRow("empty") << QByteArray() << true << QString();
    QTest::newRow("binary") << QByteArray("PK\x03\x04\0\0", 6) << false << QString();
    QTest::newRow("control characters") << QByteArray("abc\x01\x02") << false << QString();
    // After the mark three bytes remain, which is one and a half code units.
    QTest::newRow("UTF-16 of odd length") << QByteArray("\xFF\xFE" "A\0B", 5) << false << QString();
    // The mark settles the encoding. Invalid UTF-8 after it is refused and does not fall back to
    // Windows-1252 as unmarked text does.
    QTest::newRow("bad UTF-8 after mark") << QByteArray("\xEF\xBB\xBF" "caf\xE9") << false << QString();
    const QString badUtf16 = "The file is marked as UTF-16 but is not valid UTF-16.";
    // D800 must be followed by a low surrogate, but the next code unit is 0042, the letter B.
    QTest::newRow("UTF-16LE, high surrogate alone") << QByteArray("\xFF\xFE" "A\0\x00\xD8" "B\0", 8) << false << badUtf16;
    QTest::newRow("UTF-16BE, low surrogate alone") << QByteArray("\xFE\xFF" "\0A\xDC\x00", 6) << false << badUtf16;
    QTest::newRow("UTF-16LE, high surrogate at the end") << QByteArray("\xFF\xFE" "A\0\x3D\xD8", 6) << false << badUtf16;
    // D83D and DE00 combine to 10000 + (3D << 10) + 200 = 1F600 in hex, the character whose four
    // UTF-8 bytes are expected.
    QTest::newRow("UTF-16LE, a pair") << QByteArray("\xFF\xFE" "\x3D\xD8\x00\xDE", 6) << true
                                      << QString::fromUtf8("\xF0\x9F\x98\x80");
    QTest::newRow("UTF-8 mark, then U+FEFF") << QByteArray("\xEF\xBB\xBF" "\xEF\xBB\xBF" "A") << true
                                             << QString(QChar(0xFEFF)) + "A";
    QTest::newRow("UTF-16LE mark, then U+FEFF") << QByteArray("\xFF\xFE" "\xFF\xFE" "A\0", 6) << true
                                                << QString(QChar(0xFEFF)) + "A";
}

void tst_recordText::decode()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, ok);
    QFETCH(QString, text);
    const TDecodedText read = DecodeRecordText(bytes);
    QCOMPARE(read.ok, ok);
    // A reason is given exactly when the bytes are refused. Rows without a named reason check no
    // more than that.
    QCOMPARE(read.error.isEmpty(), ok);
    if (ok)
        QCOMPARE(read.text, text);
    else if (!text.isEmpty())
        QCOMPARE(read.error, text);
}

void tst_recordText::fill_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("company");
    QTest::addColumn<QStringList>("filled");
    // Whether a value had to be shortened; lines left over do not count.
    QTest::addColumn<bool>("cut");
    const QStringList company = CompanyTextFields();
    const QStringList customer = CustomerTextFields();
    QTest::newRow("three lines") << "A\nB\nC\n" << true << company.mid(0, 3) << false;
    QTest::newRow("CR line ends, no final end") << "A\rB" << true << company.mid(0, 2) << false;
    QTest::newRow("eight customer lines") << "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n" << false
                                          << customer.mid(0, 8) << false;
    // Thirty lines meet sixteen company fields: every field is filled and the surplus lines are
    // dropped without being reported as a cut.
    QTest::newRow("more lines than fields") << QString("x\n").repeated(30) << true << company << false;
    // 51 characters are more than kRecordFieldLength allows, so the first value is shortened and
    // reported, while the second line still fills its own field.
    QTest::newRow("a line too long") << QString(51, 'a') + "\nb" << false << customer.mid(0, 2) << true;
    // Empty text fills no field at all, unlike an empty line, which fills its field with an empty
    // value.
    QTest::newRow("nothing") << "" << true << QStringList() << false;
}

void tst_recordText::fill()
{
    QFETCH(QString, text);
    QFETCH(bool, company);
    QFETCH(QStringList, filled);
    QFETCH(bool, cut);
    // Starts as the opposite of the expected answer, so the test fails if FieldsFromLines leaves
    // the flag untouched.
    bool wasCut = !cut;
    const QHash<QString, QString> values =
        FieldsFromLines(company ? CompanyTextFields() : CustomerTextFields(), ClipboardLines(text),
                        kRecordFieldLength, &wasCut);
    // QHash returns its keys in no fixed order, so both lists are sorted before they are compared.
    QStringList keys = values.keys();
    keys.sort();
    filled.sort();
    QCOMPARE(keys, filled);
    QCOMPARE(wasCut, cut);
    for (const QString &v : values)
        QVERIFY(v.size() <= kRecordFieldLength);
}

void tst_recordText::files()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("company.txt");
    QString error;
    // The name is not ASCII, so the file carries the UTF-8 mark and the comparison below also
    // shows that reading takes it off again.
    const QString text = RecordText(CompanyTextFields(), sample(CompanyTextFields(), QString::fromUtf8("Łódź Sp.")));
    QVERIFY(WriteRecordTextFile(path, text, &error));
    TDecodedText read = ReadRecordTextFile(path);
    QVERIFY(read.ok);
    QCOMPARE(read.text, text);

    // Writing into a folder that vanished fails and leaves nothing behind.
    QVERIFY(!WriteRecordTextFile(dir.filePath("gone/company.txt"), text, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QDir(dir.filePath("gone")).exists());

    // Ten blocks of 1 MiB, 10485760 bytes of plain letters: the content would decode, so only the
    // size can be the reason for refusing it.
    QFile big(dir.filePath("big.txt"));
    QVERIFY(big.open(QIODevice::WriteOnly));
    const QByteArray block(1024 * 1024, 'a');
    for (int i = 0; i < 10; ++i)
        big.write(block);
    big.close();
    read = ReadRecordTextFile(big.fileName());
    QVERIFY(!read.ok);
    QVERIFY(read.error.contains("too large"));
    QVERIFY(!ReadRecordTextFile(dir.filePath("missing.txt")).ok);
}

void tst_recordText::location_data()
{
    QTest::addColumn<QString>("file");
    // The answer the test gives when asked whether the folder can be written, so no row depends on
    // the rights of the user running it.
    QTest::addColumn<bool>("writable");
    QTest::addColumn<int>("expected");
    const QString tmp = QDir::tempPath();
    // Marked writable, yet refused: being under the programs' folder decides before the right to
    // write does.
    QTest::newRow("under the programs' folder") << "/usr/share/doc/company.txt" << true
                                                << int(TTextFileLocation::ProgramFiles);
    QTest::newRow("the programs' folder itself") << "/usr/company.txt" << true << int(TTextFileLocation::ProgramFiles);
    QTest::newRow("programs' folder in other letter case") << "/USR/local/company.txt" << true
                                                           << int(TTextFileLocation::ProgramFiles);
    // Only a path that starts with the programs' folder counts, not one with a folder of the same
    // name further down.
    QTest::newRow("a usr folder of the user") << tmp + "/home/usr/company.txt" << false
                                              << int(TTextFileLocation::Accepted);
    QTest::newRow("read-only folder") << tmp + "/company.txt" << false << int(TTextFileLocation::ReadOnly);
    QTest::newRow("writable folder") << tmp + "/company.txt" << true << int(TTextFileLocation::Accepted);
    // The probe says not writable, but a folder that does not exist is not reported as read-only.
    // The row needs this folder to be absent from the temporary path.
    QTest::newRow("folder not made yet") << tmp + "/not-there-yet-4711/company.txt" << false
                                         << int(TTextFileLocation::Accepted);
}

void tst_recordText::location()
{
    QFETCH(QString, file);
    QFETCH(bool, writable);
    QFETCH(int, expected);
    QCOMPARE(int(CheckTextFileLocation(file, "/usr/", [writable](const QString &) { return writable; })), expected);
}

QTEST_GUILESS_MAIN(tst_recordText)
#include "tst_recordText.moc"
