/*
 * Checks the finder's rules as plain function calls: masks, size text, list order, date and size
 * criteria, and the search for text in a file's bytes. A data function declares typed columns and
 * named rows; the test it belongs to fetches them by column name and type, in any order, and
 * compares one result. The date tests pass a fixed now into the rules, so the real clock has no
 * say in them. The text tests write bytes to a temporary folder and let TextSearcher read them
 * back by file name.
 */
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/TimeZoneGuard.h"
#include "app/files/dqFileFindRules.h"

// The finder's rules without a window: masks, criteria, the text search and the list's order.
class tst_fileFindRules : public QObject
{
    Q_OBJECT
private slots:
    void masks_data();
    void masks();
    void sizeText_data();
    void sizeText();
    void foldersSortFirst_data();
    void foldersSortFirst();
    void dateCriteria_data();
    void dateCriteria();
    void olderThanAcrossDaylightSaving();
    void sizeCriteria_data();
    void sizeCriteria();
    void textSearch_data();
    void textSearch();
    void textAcrossBlockBorder();
    void unreadableFileDoesNotMatch();
};

void tst_fileFindRules::masks_data()
{
    QTest::addColumn<QString>("maskText");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("hits");   // masks of the text that match
    QTest::newRow("data files") << "*.qmz" << "work.qmz" << 1;
    QTest::newRow("any case") << "*.qmz" << "WORK.QMZ" << 1;
    QTest::newRow("name goes on after the mask") << "*.qmz" << "work.qmz.bak" << 1;
    QTest::newRow("other type") << "*.qmz" << "work.qmd" << 0;
    // The dot in the mask has to be in the name: README has none and gives 0, a.b gives 1.
    QTest::newRow("empty becomes *.* : needs a dot") << "*.*" << "README" << 0;
    QTest::newRow("*.* with a dot") << "*.*" << "a.b" << 1;
    QTest::newRow("no wildcard finds inside") << "ork" << "work.qmz" << 1;
    // Of two pieces the first is open at its front and the second at its end, so a;b acts like *a
    // and b*. The name xxa fits the first, bxx the second, ax neither, and ba both, which counts
    // 2.
    QTest::newRow("first piece leading star") << "a;b" << "xxa" << 1;
    QTest::newRow("first piece has no trailing star") << "a;b" << "ax" << 0;
    QTest::newRow("second piece trailing star") << "a;b" << "bxx" << 1;
    QTest::newRow("both pieces") << "a;b" << "ba" << 2;
    // The semicolon leaves an empty second piece, open at its end, which fits any name. The first
    // piece does not fit, so the count is 1.
    QTest::newRow("trailing ; matches all") << "q;" << "anything" << 1;
    QTest::newRow("question mark") << "?.txt" << "a.txt" << 1;
    QTest::newRow("set") << "[xy]z" << "yz" << 1;
    QTest::newRow("set any case") << "[XY]z" << "yZ" << 1;
    QTest::newRow("range") << "file[0-3]" << "file2" << 1;
    QTest::newRow("range out") << "file[0-3]." << "file7.txt" << 0;
    QTest::newRow("negated set") << "[!a]b" << "cb" << 1;
    QTest::newRow("negated set refuses") << "x[!a]b" << "xab" << 0;
    // Without a closing bracket the [ is an ordinary character and has to occur in the name.
    QTest::newRow("unclosed set is literal") << "[ab" << "x[ab" << 1;
    QTest::newRow("unclosed set needs the bracket") << "[ab" << "xab" << 0;
    QTest::newRow("unicode case") << "ÄRGER" << "ärger.txt" << 1;
}

void tst_fileFindRules::masks()
{
    QFETCH(QString, maskText);
    QFETCH(int, hits);
    QFETCH(QString, name);
    int matched = 0;
    // Counts every piece that fits instead of stopping at the first, because the walk lists a name
    // once for each mask that matches it.
    for (const QString &mask : SplitSearchMasks(maskText))
        matched += MaskMatches(mask, name) ? 1 : 0;
    QCOMPARE(matched, hits);
}

void tst_fileFindRules::sizeText_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << qint64(0) << "0";
    QTest::newRow("999") << qint64(999) << "999";
    QTest::newRow("1000") << qint64(1000) << "1 000";
    QTest::newRow("1234567") << qint64(1234567) << "1 234 567";
    // More than 32 bits can hold, so a size narrowed to int on its way would show here.
    QTest::newRow("5 GB") << qint64(5000000000LL) << "5 000 000 000";
}

void tst_fileFindRules::sizeText()
{
    QFETCH(qint64, size);
    QFETCH(QString, text);
    QCOMPARE(FormatFileSize(size), text);
}

void tst_fileFindRules::foldersSortFirst_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<bool>("ascending");
    QTest::addColumn<QString>("order");
    // Names compare without regard to case. By character code B.txt would come before a.txt.
    QTest::newRow("name up") << 0 << true << "[A] [b] a.txt B.txt c.txt";
    QTest::newRow("name down: folders stay on top, in ascending order") << 0 << false << "[A] [b] c.txt B.txt a.txt";
    QTest::newRow("size up") << 3 << true << "[A] [b] c.txt a.txt B.txt";
    // Folder b has size 9999 and folder A has 0, yet A stays first: under a size sort folders keep
    // to ascending names.
    QTest::newRow("size down") << 3 << false << "[A] [b] B.txt a.txt c.txt";
    // Under a time sort folders do follow the direction: b at t0 comes before A at t0 plus 30
    // seconds, and the next row swaps them. There the name tie between a.txt and B.txt turns round
    // as well.
    QTest::newRow("time up, ties by name") << 2 << true << "[b] [A] a.txt B.txt c.txt";
    QTest::newRow("time down") << 2 << false << "[A] [b] c.txt B.txt a.txt";
}

void tst_fileFindRules::foldersSortFirst()
{
    QFETCH(QString, order);
    QFETCH(int, column);
    QFETCH(bool, ascending);
    const QDateTime t0(QDate(2024, 1, 1), QTime(8, 0));
    QList<FoundEntry> entries{
        {"c.txt", "/d/", t0.addSecs(60), 1, false, false},
        {"A", "/d/", t0.addSecs(30), 0, false, true},
        {"a.txt", "/d/", t0, 20, false, false},
        {"b", "/d/", t0, 9999, false, true},
        {"B.txt", "/d/", t0, 30, false, false},
    };
    // A stable sort keeps the input order, a.txt before B.txt, where the comparison calls two
    // entries equal. The row for time down expects the reverse, so FoundEntryLess itself has to
    // settle the tie.
    std::stable_sort(entries.begin(), entries.end(), [&](const FoundEntry &a, const FoundEntry &b) {
        return FoundEntryLess(a, b, column, ascending);
    });
    QStringList names;
    for (const FoundEntry &e : entries)
        names.append(e.filenameText());
    QCOMPARE(names.join(' '), order);
}

void tst_fileFindRules::dateCriteria_data()
{
    QTest::addColumn<int>("kind");   // 0 between, 1 not older than
    QTest::addColumn<int>("count");
    // 0 minutes, 1 hours, 2 days, 3 weeks, 4 months, 5 years, -1 nothing chosen.
    QTest::addColumn<int>("period");
    QTest::addColumn<QDateTime>("time");
    QTest::addColumn<bool>("passes");
    // Has to equal the now in dateCriteria(): the rows reckon their times from this one, and the
    // check measures them against that one.
    const QDateTime now(QDate(2024, 5, 20), QTime(12, 0));
    QTest::newRow("between: start day midnight") << 0 << 0 << 0 << QDateTime(QDate(2024, 5, 1), QTime(0, 0)) << true;
    // The end date stands for its first instant, not for the whole day: 10 May 00:00:00 passes and
    // one second later fails.
    QTest::newRow("between: end day midnight") << 0 << 0 << 0 << QDateTime(QDate(2024, 5, 10), QTime(0, 0)) << true;
    QTest::newRow("between: end day after midnight") << 0 << 0 << 0 << QDateTime(QDate(2024, 5, 10), QTime(0, 0, 1)) << false;
    QTest::newRow("between: before") << 0 << 0 << 0 << QDateTime(QDate(2024, 4, 30), QTime(23, 59)) << false;
    QTest::newRow("2 minutes: inside") << 1 << 2 << 0 << now.addSecs(-119) << true;
    QTest::newRow("2 minutes: outside") << 1 << 2 << 0 << now.addSecs(-121) << false;
    QTest::newRow("1 hour") << 1 << 1 << 1 << now.addSecs(-3500) << true;
    QTest::newRow("3 days") << 1 << 3 << 2 << now.addDays(-3) << true;
    QTest::newRow("1 week, too old") << 1 << 1 << 3 << now.addDays(-8) << false;
    QTest::newRow("1 month is 30 days") << 1 << 1 << 4 << now.addDays(-31) << false;
    QTest::newRow("1 month inside") << 1 << 1 << 4 << now.addDays(-30) << true;
    // Twelve calendar months back from 20 May 2024 is 20 May 2023, which is 366 days because of 29
    // February 2024. A year taken as 365 days, or as 12 times 30, would refuse this row.
    QTest::newRow("1 year is 12 months") << 1 << 1 << 5 << now.addMonths(-12) << true;
    QTest::newRow("future is refused") << 1 << 1 << 5 << now.addSecs(1) << false;
    // Without a period the count of 5 has no effect and the threshold is now itself. Later times
    // are refused too, so a single instant passes.
    QTest::newRow("no period: only now") << 1 << 5 << -1 << now << true;
    QTest::newRow("no period: a second ago") << 1 << 5 << -1 << now.addSecs(-1) << false;
}

void tst_fileFindRules::dateCriteria()
{
    QFETCH(QDateTime, time);
    QFETCH(bool, passes);
    QFETCH(int, kind);
    SearchCriteria c;
    c.dateBetween = kind == 0;
    c.dateStart = QDate(2024, 5, 1);
    c.dateEnd = QDate(2024, 5, 10);
    // Despite its name this flag keeps the files that are not older than the threshold.
    c.dateOlder = kind == 1;
    QFETCH(int, count);
    QFETCH(int, period);
    c.olderCount = count;
    c.olderPeriod = period;
    const QDateTime now(QDate(2024, 5, 20), QTime(12, 0));
    QCOMPARE(PassesDateAndSize(c, time, 0, false, now), passes);
}

void tst_fileFindRules::olderThanAcrossDaylightSaving()
{
    // Set before the first local time is built, because a QDateTime given no zone is read in the
    // time zone of the process.
    const TimeZoneGuard zone("Europe/Berlin");
    // Clocks went forward at 02:00 on 31 March 2024: a day back from noon is noon the day before.
    const QDateTime now(QDate(2024, 3, 31), QTime(12, 0));
    // The threshold is a wall-clock time carried as UTC, hence Qt::UTC in the expected value.
    // Going back 24 real hours from 12:00 summer time would give 11:00 winter time, and the file
    // of 11:59 below would pass.
    QCOMPARE(DateOlderThreshold(now, 1, 2), QDateTime(QDate(2024, 3, 30), QTime(12, 0), Qt::UTC));
    SearchCriteria c;
    c.dateOlder = true;
    c.olderCount = 1;
    c.olderPeriod = 2;
    QVERIFY(PassesDateAndSize(c, QDateTime(QDate(2024, 3, 30), QTime(12, 0)), 0, false, now));
    QVERIFY(!PassesDateAndSize(c, QDateTime(QDate(2024, 3, 30), QTime(11, 59)), 0, false, now));
}

void tst_fileFindRules::sizeCriteria_data()
{
    QTest::addColumn<int>("sign");
    QTest::addColumn<int>("unit");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("isDirectory");
    QTest::addColumn<bool>("passes");
    // Signs are 0 equal, 1 greater, 2 less, -1 none; units are 0 bytes, 1 KB, 2 MB, -1 none. The
    // test sets the value to 2, so 2 KB is 2 * 1024 = 2048, and 2049 is the smallest size greater
    // than it.
    QTest::newRow("equals bytes") << 0 << 0 << qint64(2) << false << true;
    QTest::newRow("equals bytes, off by one") << 0 << 0 << qint64(3) << false << false;
    QTest::newRow("greater than 2 KB") << 1 << 1 << qint64(2049) << false << true;
    QTest::newRow("exactly 2 KB is not greater") << 1 << 1 << qint64(2048) << false << false;
    QTest::newRow("less than 2 MB") << 2 << 2 << qint64(2 * 1048576 - 1) << false << true;
    QTest::newRow("no sign: every file") << -1 << 1 << qint64(5) << false << true;
    // Without a unit the bound is 0, not 2: size 1 passes here and would fail against 2 bytes.
    QTest::newRow("no unit: bound 0") << 1 << -1 << qint64(1) << false << true;
    // A size criterion shuts folders out even with no sign chosen, where a file passes.
    QTest::newRow("folders never") << -1 << -1 << qint64(0) << true << false;
}

void tst_fileFindRules::sizeCriteria()
{
    QFETCH(qint64, size);
    QFETCH(bool, isDirectory);
    QFETCH(bool, passes);
    SearchCriteria c;
    c.fileSize = true;
    c.sizeValue = 2;
    QFETCH(int, sign);
    QFETCH(int, unit);
    c.sizeSign = sign;
    c.sizeUnit = unit;
    QCOMPARE(PassesDateAndSize(c, QDateTime::currentDateTime(), size, isDirectory,
                               QDateTime::currentDateTime()),
             passes);
}

void tst_fileFindRules::textSearch_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("options");   // c case, w whole words, u unicode, o oem
    QTest::addColumn<bool>("found");
    const QString greet = QStringLiteral("Grüße");
    // The encoder writes no byte order mark unless asked, so the UTF-16 rows give the searcher no
    // hint of the byte order; one option has to find both.
    auto enc = [](const char *name, const QString &s) { return QByteArray(QStringEncoder(name).encode(s)); };
    QTest::newRow("utf-8") << QByteArray("xx ") + greet.toUtf8() + " xx" << greet << "" << true;
    QTest::newRow("windows-1252") << QByteArray("xx ") + enc("windows-1252", greet) + " xx" << greet << "" << true;
    QTest::newRow("utf-16le") << enc("UTF-16LE", "xx " + greet) << greet << "u" << true;
    QTest::newRow("utf-16be") << enc("UTF-16BE", "xx " + greet) << greet << "u" << true;
    QTest::newRow("utf-16 not searched without unicode") << enc("UTF-16LE", "abc") << "abc" << "" << false;
    QTest::newRow("oem 437") << QByteArray("xx ") + enc("IBM437", greet) << greet << "o" << true;
    QTest::newRow("any case") << QByteArray("the QUILLMARK file") << "quillmark" << "" << true;
    QTest::newRow("any case, unicode letters") << QByteArray("GRÜSSE") << "grüsse" << "" << true;
    QTest::newRow("case sensitive refuses") << QByteArray("the QUILLMARK file") << "quillmark" << "c" << false;
    QTest::newRow("case sensitive finds") << QByteArray("the quillmark file") << "quillmark" << "c" << true;
    QTest::newRow("whole word") << QByteArray("a cat sat") << "cat" << "w" << true;
    QTest::newRow("whole word inside a word") << QByteArray("concatenate") << "cat" << "w" << false;
    // The hit inside concat, at index 3, is refused because n stands before it. The search has to
    // go on to index 8, where a space and a full stop bound the word.
    QTest::newRow("whole word, later hit") << QByteArray("concat, cat.") << "cat" << "wc" << true;
    QTest::newRow("whole word utf-16") << enc("UTF-16BE", "bobcat cat") << "cat" << "uw" << true;
    QTest::newRow("empty text is found nowhere") << QByteArray("abc") << "" << "" << false;
}

void tst_fileFindRules::textSearch()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, found);
    QFETCH(QString, options);
    TextSearcher searcher(text, options.contains('c'), options.contains('w'),
                          options.contains('u'), options.contains('o'));
    QTemporaryDir dir;
    QFile f(dir.path() + "/f.bin");
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    // Closed first, so that buffered bytes are in the file when the searcher opens it by name.
    f.close();
    QCOMPARE(searcher.fileContains(f.fileName()), found);
}

void tst_fileFindRules::textAcrossBlockBorder()
{
    QTemporaryDir dir;
    for (const bool unicode : {false, true}) {
        QFile f(dir.path() + "/big.bin");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The text starts a few bytes before the first block ends (UTF-16 at an even offset).
        QByteArray filler((4 << 20) - (unicode ? 4 : 3), 'x');
        // A block is 4194304 bytes. In the 8-bit round the filler takes 4194301, so the space, n
        // and e end the first block and the rest starts the next. In the UTF-16 round it takes
        // 4194300, which leaves room for the space and n. A search of each block by itself would
        // miss the word.
        f.write(filler);
        f.write(unicode ? QByteArray(QStringEncoder(QStringEncoder::Utf16LE).encode(u" needle ")) : QByteArray(" needle "));
        f.close();
        // Whole words need the neighbours too: the space before the word lies in the first block,
        // the one after it in the second.
        QVERIFY(TextSearcher("needle", false, true, unicode, false).fileContains(f.fileName()));
        QVERIFY(TextSearcher("needle", true, false, unicode, false).fileContains(f.fileName()));
        // The file has a space where the s would be, so a match of the first six letters must not
        // count.
        QVERIFY(!TextSearcher("needles", false, false, unicode, false).fileContains(f.fileName()));
    }
}

void tst_fileFindRules::unreadableFileDoesNotMatch()
{
    TextSearcher searcher("x", false, false, false, false);
    // A failed open gives the same false as a file without the text; a caller cannot tell the two
    // apart.
    QVERIFY(!searcher.fileContains("/nonexistent/file"));
}

QTEST_MAIN(tst_fileFindRules)
#include "tst_fileFindRules.moc"
