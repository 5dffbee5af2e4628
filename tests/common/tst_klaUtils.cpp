/*
 * Checks the free functions for file names, string splitting, UTF-16 text files, file locks and
 * event flushing. The string helpers run over tables: a slot ending in _data fills the rows, and
 * the slot of the same name then runs once for each row. The file tests write real files into one
 * temporary folder held by the test object, under different names so that they do not disturb one
 * another. The event tests queue events or timers, call the function, and then let the event loop
 * run to see what was left pending.
 */
#include "common/klaUtils.h"
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QTemporaryDir>
#include <QWidget>
#include <QtTest>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

class KeyCounter : public QWidget
{
public:
    // Of the remaining event types others counts QEvent::User alone, so events that Qt itself
    // sends to the widget cannot upset the comparisons.
    int keys = 0, others = 0, clicks = 0;
protected:
    bool event(QEvent *e) override
    {
        // Press and release both raise keys, so one full keystroke would count as 2. Expecting 0
        // therefore covers both halves.
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease)
            ++keys;
        else if (e->type() == QEvent::MouseButtonPress)
            ++clicks;
        else if (e->type() == QEvent::User)
            ++others;
        return QWidget::event(e);
    }
};

class TestKlaUtils : public QObject
{
    Q_OBJECT
private slots:
    void addTrailingBackslash_data();
    void addTrailingBackslash();
    void extractBareFileName_data();
    void extractBareFileName();
    void splitAtChar_data();
    void splitAtChar();
    void takeToken_data();
    void takeToken();
    void stripBrackets_data();
    void stripBrackets();
    void utf16RoundTripWritesBomAndNoLineBreak();
    void loadSkipsOnlyUtf16LeBom_data();
    void loadSkipsOnlyUtf16LeBom();
    void loadMissingFileIsEmptyAndUnreadableThrows();
    void saveIntoMissingFolderThrows();
    void ensureUnicodeTextFileCreatesBomOnlyAndKeepsExisting();
    void isFileInUse();
    void tempFolderEndsWithSlash();
    void flushDropsQueuedKeysOnly();
    void flushRunsNoClickOrTimerInside();
    void trimRunsNothingQueuedInside();

private:
    // Removed with its contents when the test object is destroyed. Nothing may create
    // "missing.txt", "missing.qmz" or the folder "no" in here, because tests depend on their
    // absence.
    QTemporaryDir m_dir;
};

void TestKlaUtils::addTrailingBackslash_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("empty stays empty") << "" << "";
    QTest::newRow("appended") << "/home/a" << "/home/a/";
    QTest::newRow("root unchanged") << "/" << "/";
    QTest::newRow("already there") << "/home/a/" << "/home/a/";
    // The input is the letter a and one backslash. A slash is the separator here, so one is still
    // added after the backslash.
    QTest::newRow("backslash is a character") << "a\\" << "a\\/";
}

void TestKlaUtils::addTrailingBackslash()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(AddTrailingBackslash(in), out);
}

void TestKlaUtils::extractBareFileName_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("bare");
    // The name part is backup.old.qmz, and cutting at its last dot leaves backup.old. A dot before
    // the last slash does not count, as the row with data.old shows.
    QTest::newRow("last dot only") << "/data/backup.old.qmz" << "backup.old";
    QTest::newRow("no extension") << "/data/readme" << "readme";
    QTest::newRow("dot in folder") << "/data.old/readme" << "readme";
    QTest::newRow("no separator") << "file.txt" << "file";
    QTest::newRow("trailing separator") << "/data/" << "";
    // The dot that starts the name is also its last one, so the whole name counts as extension and
    // nothing remains.
    QTest::newRow("hidden file") << "/home/.profile" << "";
    QTest::newRow("colon kept") << "/data/a:b.qmz" << "a:b";
    QTest::newRow("empty") << "" << "";
    // The cap shortens the result without an error: 5000 characters go in and the first 4096 come
    // out.
    QTest::newRow("long name capped") << QString(5000, 'x') << QString(4096, 'x');
}

void TestKlaUtils::extractBareFileName()
{
    QFETCH(QString, path);
    QFETCH(QString, bare);
    QCOMPARE(ExtractBareFileName(path), bare);
}

void TestKlaUtils::splitAtChar_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("ch");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("rest");
    QTest::newRow("first occurrence") << "a=b=c" << "=" << "a" << "b=c";
    // Without the character the whole text becomes the head and the rest is empty, the same result
    // as for "x=" apart from the head.
    QTest::newRow("absent") << "abc" << "=" << "abc" << "";
    QTest::newRow("at start") << "=x" << "=" << "" << "x";
    QTest::newRow("at end") << "x=" << "=" << "x" << "";
    QTest::newRow("empty") << "" << "=" << "" << "";
}

void TestKlaUtils::splitAtChar()
{
    QFETCH(QString, s);
    QFETCH(QString, ch);
    QFETCH(QString, head);
    QFETCH(QString, rest);
    // The output starts with a wrong value, so a row that expects an empty head fails if the
    // function leaves it untouched. The source string is changed as well: after the call it holds
    // the rest.
    QString h = "garbage";
    SplitAtChar(s, ch.at(0), h);
    QCOMPARE(h, head);
    QCOMPARE(s, rest);
}

void TestKlaUtils::takeToken_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("delims");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("rest");
    QTest::newRow("pipe") << "Copy|x" << "|" << "Copy" << "x";
    // Characters of the text are matched in lower case, while the delimiters are taken as written.
    // So C in the text matches the delimiter c, but a delimiter C can match nothing, as the next
    // row shows.
    QTest::newRow("upper case matches lower delimiter") << "ABC" << "c" << "AB" << "";
    QTest::newRow("upper case delimiter never matches") << "abC" << "C" << "abC" << "";
    // The delimiters form a set whose order does not matter. The semicolon comes first in the
    // text, so it ends the token although the comma is listed first.
    QTest::newRow("first of several") << "a;b,c" << ",;" << "a" << "b,c";
    QTest::newRow("no delimiter") << "abc" << "|" << "abc" << "";
    QTest::newRow("leading delimiter") << "|x" << "|" << "" << "x";
}

void TestKlaUtils::takeToken()
{
    QFETCH(QString, s);
    QFETCH(QString, delims);
    QFETCH(QString, token);
    QFETCH(QString, rest);
    QString t = "garbage";
    TakeToken(s, delims, t);
    QCOMPARE(t, token);
    QCOMPARE(s, rest);
}

void TestKlaUtils::stripBrackets_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("both") << "[Docs]" << "Docs";
    QTest::newRow("trailing only") << "Docs]" << "Docs";
    QTest::newRow("leading only") << "[Docs" << "Docs";
    // At most one bracket goes from each end, so nested brackets lose their outer pair and keep
    // the inner one.
    QTest::newRow("one of each only") << "[[Docs]]" << "[Docs]";
    QTest::newRow("none") << "Docs" << "Docs";
    QTest::newRow("reversed untouched") << "]Docs[" << "]Docs[";
}

void TestKlaUtils::stripBrackets()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(StripBrackets(in), out);
}

void TestKlaUtils::utf16RoundTripWritesBomAndNoLineBreak()
{
    const QString name = m_dir.filePath("t.json");
    // The last character before the closing quote lies outside the basic plane and takes two
    // UTF-16 units. The text has 14 units, so the file must have 2 + 28 = 30 bytes; an added line
    // break would make it longer.
    const QString text = QStringLiteral("{\"a\": \"\u00e9\u20ac \U0001F600\"}");
    SaveTextFileUTF16(name, text);
    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QCOMPARE(bytes.left(2), QByteArray("\xFF\xFE"));
    QCOMPARE(bytes.size(), 2 + text.size() * 2);
    // The explicit length is needed because the expected bytes contain a zero, at which a plain C
    // string would end.
    QCOMPARE(bytes.mid(2, 2), QByteArray("{\0", 2));
    QCOMPARE(LoadTextFileUTF16(name), text);

    SaveTextFileUTF16(name, QString());   // replaces, leaving the mark alone
    QCOMPARE(QFileInfo(name).size(), 2);
}

void TestKlaUtils::loadSkipsOnlyUtf16LeBom_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("with mark") << QByteArray("\xFF\xFEh\0i\0", 6) << "hi";
    QTest::newRow("without mark") << QByteArray("h\0i\0", 4) << "hi";
    // Read as little-endian, the bytes FE FF give the unit 0xFFFE, which is not the mark and stays
    // in the text.
    QTest::newRow("big-endian mark is text") << QByteArray("\xFE\xFFh\0", 4) << QString(QChar(0xFFFE)) + "h";
    // After the two mark bytes come three more: two make the h, and the single byte left over
    // cannot form a unit.
    QTest::newRow("odd trailing byte dropped") << QByteArray("\xFF\xFEh\0i", 5) << "h";
    QTest::newRow("empty file") << QByteArray() << "";
    QTest::newRow("mark only") << QByteArray("\xFF\xFE") << "";
}

void TestKlaUtils::loadSkipsOnlyUtf16LeBom()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString name = m_dir.filePath("raw.txt");
    QFile f(name);
    // The bytes are written raw, since SaveTextFileUTF16 would put a mark in front. All rows share
    // this file, so it is truncated for each one, and it is closed before loading so that buffered
    // bytes reach the disk.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
    f.close();
    QCOMPARE(LoadTextFileUTF16(name), text);
}

// Absence and failure are kept apart: a file that is not there loads as an empty string, while a
// path that exists but cannot be read throws.
void TestKlaUtils::loadMissingFileIsEmptyAndUnreadableThrows()
{
    QCOMPARE(LoadTextFileUTF16(m_dir.filePath("missing.txt")), QString());
    // A folder exists but cannot be read as a file.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, LoadTextFileUTF16(m_dir.path()));
}

void TestKlaUtils::saveIntoMissingFolderThrows()
{
    QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                             SaveTextFileUTF16(m_dir.filePath("no/such/folder/x.txt"), "x"));
}

void TestKlaUtils::ensureUnicodeTextFileCreatesBomOnlyAndKeepsExisting()
{
    const QString name = m_dir.filePath("qmz.ini");
    EnsureUnicodeTextFile(name);
    QFile f(name);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("\xFF\xFE"));
    f.close();

    // Now the file has content, and a second call must leave it alone instead of resetting it to
    // the bare mark.
    SaveTextFileUTF16(name, "[General]");
    EnsureUnicodeTextFile(name);
    QCOMPARE(LoadTextFileUTF16(name), QString("[General]"));

    EnsureUnicodeTextFile(m_dir.filePath("no/such/folder/x.ini"));   // must not throw
}

void TestKlaUtils::isFileInUse()
{
    QVERIFY(!IsFileInUse(m_dir.filePath("missing.qmz")));

    const QString name = m_dir.filePath("data.qmz");
    SaveTextFileUTF16(name, "x");
    QVERIFY(!IsFileInUse(name));

    // A flock lock belongs to the open file description, so one held by this same process can
    // still conflict with another open of the file. LOCK_NB makes the call fail at once instead of
    // waiting.
    const int fd = ::open(QFile::encodeName(name).constData(), O_RDWR);
    QVERIFY(fd >= 0);
    QCOMPARE(::flock(fd, LOCK_EX | LOCK_NB), 0);
    QVERIFY(IsFileInUse(name));
    ::close(fd);
    QVERIFY(!IsFileInUse(name));

    // A file that cannot be written counts as in use even when nobody holds a lock. This comes
    // last because the mode stays on the file, and the open for reading and writing above needs
    // write permission.
    QFile::setPermissions(name, QFile::ReadOwner | QFile::ReadGroup);
    QVERIFY(IsFileInUse(name));
}

void TestKlaUtils::tempFolderEndsWithSlash()
{
    const QString t = GetTempFolder();
    QVERIFY(t.endsWith('/'));
    QVERIFY(!t.endsWith("//"));
    QVERIFY(QFileInfo(t).isDir());
}

void TestKlaUtils::flushDropsQueuedKeysOnly()
{
    KeyCounter w;
    QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    QCoreApplication::postEvent(&w, new QKeyEvent(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a"));
    // This event must survive the flush. If the flush delivered the queue instead of removing the
    // keys from it, keys would be 2 below.
    QCoreApplication::postEvent(&w, new QEvent(QEvent::User));
    FlushKeyboardMessages();
    QCoreApplication::processEvents();
    QCOMPARE(w.keys, 0);
    QCOMPARE(w.others, 1);
}

void TestKlaUtils::flushRunsNoClickOrTimerInside()
{
    KeyCounter w;
    int fired = 0;
    QTimer timer;   // a real timer, due while the keys are flushed
    timer.setSingleShot(true);
    // The lambda refers to fired, which is declared before the timer. The timer and its connection
    // are therefore destroyed before the counter.
    connect(&timer, &QTimer::timeout, [&] { ++fired; });
    timer.start(1);
    QCoreApplication::postEvent(&w, new QMouseEvent(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1),
                                                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    FlushKeyboardMessages();
    QCOMPARE(fired, 0);
    QCOMPARE(w.clicks, 0);
    // They run once the caller goes back to the event loop.
    QTRY_COMPARE(fired, 1);
    QTRY_COMPARE(w.clicks, 1);
}

// Called at the end of command handlers: what was queued meanwhile runs after the handler, in the
// event loop, never inside it.
void TestKlaUtils::trimRunsNothingQueuedInside()
{
    int ran = 0;
    // Two ways of queueing work are covered, a queued call and a zero timer, so the final count is
    // 2 once both have run.
    QMetaObject::invokeMethod(qApp, [&ran] { ++ran; }, Qt::QueuedConnection);
    QTimer::singleShot(0, qApp, [&ran] { ++ran; });
    TrimWorkingSet();
    QCOMPARE(ran, 0);
    QTRY_COMPARE(ran, 2);
}

QTEST_MAIN(TestKlaUtils)
#include "tst_klaUtils.moc"
