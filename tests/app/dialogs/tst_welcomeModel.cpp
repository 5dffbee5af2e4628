/*
 * Checks how the settings behind the welcome and File > New dialogs are written as UTF-16 JSON and
 * read back. The data rows pair raw file bytes with the record and return value that loading must
 * give, while other tests save through one model and read the result with a second one or with the
 * text functions. Each test and each data row runs between init() and cleanup(), so a file left by
 * one case cannot reach the next.
 */
#include <QFile>
#include <QDir>
#include <QTest>

#include "tests/support/TempHome.h"
#include "common/klaUtils.h"
#include "common/ProductFolders.h"
#include "app/dialogs/qmbWelcomeModel.h"

// Needed before a TWelcomJSON can be a test column: addColumn and QFETCH pass values by their
// meta-type.
Q_DECLARE_METATYPE(TWelcomJSON)

// The two model files: what is written, and what any file reads back as.
class tst_welcomeModel : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // The temporary home must stand before the folder call, so that product paths resolve
        // inside it.
        m_home = new TempHomeFixture;
        EnsureProductFolders();
    }
    void cleanup() { delete m_home; }
    void readsTolerantly_data();
    void readsTolerantly();
    void savesBomOrderAndLists();
    void fileNewModelKeepsOnlyThePath();
    void unwritableFileIsReported();
    void listText_data();
    void listText();

private:
    TempHomeFixture *m_home = nullptr;
};

namespace {
// The five flags are positional, in the record's member order: force, new, open, view, show.
// Swapping two still compiles, so count them when adding a row.
TWelcomJSON rec(bool force, bool rbnew, bool rbopen, bool rbview, bool show, const QString &path = {},
                const QString &mru = {})
{
    TWelcomJSON r;
    r.forcenewdemodatabase = force;
    r.rbnew = rbnew;
    r.rbopen = rbopen;
    r.rbview = rbview;
    r.cbshowonstartup = show;
    r.dbpath = path;
    r.dbpathmru = mru;
    return r;
}

void writeBytes(const QString &file, const QByteArray &bytes)
{
    QFile f(file);
    // QVERIFY returns from this helper only. The failure is recorded, but the calling test goes
    // on.
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray utf16WithBom(const QString &text)
{
    // The length is given explicitly and only the two mark bytes go in. utf16() yields units in
    // the machine's own byte order, which agrees with this mark on little-endian machines.
    QByteArray bytes("\xFF\xFE", 2);
    // Two bytes per UTF-16 unit, without the terminator: "[true]" has 6 units and gives 12 bytes
    // after the mark.
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes;
}
} // namespace

void tst_welcomeModel::readsTolerantly_data()
{
    QTest::addColumn<QByteArray>("bytes");   // empty: no file at all
    QTest::addColumn<TWelcomJSON>("expected");
    QTest::addColumn<bool>("loaded");
    // What a failed load must leave: a new demo forced, "open" chosen and the dialog shown at
    // startup.
    const TWelcomJSON defaults = rec(true, false, true, false, true);

    QTest::newRow("no file gives the defaults") << QByteArray() << defaults << false;
    // In the raw string \r\n stays a JSON escape, while the expected value holds real CR LF
    // characters, so this row also checks unescaping.
    QTest::newRow("all members in file order")
        << utf16WithBom(R"({"forcenewdemodatabase":false,"rbnew":true,"rbopen":false,"rbview":false,)"
                        R"("cbshowonstartup":true,"dbpath":"/d/a.qmz","dbpathmru":"/d/a.qmz\r\n/d/b.qmz\r\n"})")
        << rec(false, true, false, false, true, "/d/a.qmz", "/d/a.qmz\r\n/d/b.qmz\r\n") << true;
    // The rbnew inside the "extra" array is true but must not count: only members of the outer
    // object do, so rbnew is expected false.
    QTest::newRow("any order, whitespace and unknown members")
        << utf16WithBom("{\r\n  \"dbpath\" : \"x\",\n\t\"extra\": [1, {\"rbnew\": true}],\r\n"
                        "  \"rbview\": true, \"cbshowonstartup\": false, \"version\": 3\r\n}")
        << rec(false, false, false, true, false, "x") << true;
    // rbopen is true in the defaults yet false here, so a file that loads is not laid over the
    // defaults.
    QTest::newRow("missing rbopen reads as not chosen")
        << utf16WithBom(R"({"forcenewdemodatabase":true,"rbnew":false,"rbview":false,"cbshowonstartup":true,"dbpath":"p"})")
        << rec(true, false, false, false, true, "p") << true;
    // Nothing is converted: 1 does not become true and 7 does not become "7". The load still
    // succeeds.
    QTest::newRow("members of another type read as false or empty")
        << utf16WithBom(R"({"rbopen":"yes","rbnew":1,"cbshowonstartup":true,"dbpath":7,"dbpathmru":null})")
        << rec(false, false, false, false, true) << true;
    QTest::newRow("without byte-order mark")
        << utf16WithBom(R"({"rbnew":true})").mid(2) << rec(false, true, false, false, false) << true;
    QTest::newRow("not JSON gives the defaults") << utf16WithBom("{\"rbnew\": tru") << defaults << false;
    QTest::newRow("an array gives the defaults") << utf16WithBom("[true]") << defaults << false;
    // These 14 bytes pair up into 7 unrelated UTF-16 units, which are no JSON.
    QTest::newRow("UTF-8 text gives the defaults") << QByteArray(R"({"rbnew":true})") << defaults << false;
    QTest::newRow("only the mark gives the defaults") << QByteArray("\xFF\xFE", 2) << defaults << false;
}

void tst_welcomeModel::readsTolerantly()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TWelcomJSON, expected);
    // An empty array means no write, so the row meets a missing file. A file of zero length cannot
    // be expressed in this table.
    if (!bytes.isEmpty())
        writeBytes(TWelcomeModel::FileName(), bytes);

    TWelcomeModel model;
    QFETCH(bool, loaded);
    // The record is compared after a failed load too, since the model must then still hold usable
    // defaults.
    QCOMPARE(model.loadfromfile(), loaded);
    const TWelcomJSON got = model.record();
    QCOMPARE(got.forcenewdemodatabase, expected.forcenewdemodatabase);
    QCOMPARE(got.rbnew, expected.rbnew);
    QCOMPARE(got.rbopen, expected.rbopen);
    QCOMPARE(got.rbview, expected.rbview);
    QCOMPARE(got.cbshowonstartup, expected.cbshowonstartup);
    QCOMPARE(got.dbpath, expected.dbpath);
    QCOMPARE(got.dbpathmru, expected.dbpathmru);
}

void tst_welcomeModel::savesBomOrderAndLists()
{
    // Spaces, quotes, backslashes and characters outside ASCII, each of which could break in the
    // escaping or the encoding.
    const QStringList list = {"/home/u/Data Files/a.qmz", "C:\\Old \"quoted\"\\b.qmz", QString::fromUtf8("/tmp/ü€.qmz")};
    TWelcomeModel model;
    // rbnew and cbshowonstartup are left unset, so the later check for cbshowonstartup being true
    // covers a default that travels through the file.
    model.setRbview(true);
    model.setRbopen(false);
    model.setForcenewdemodatabase(false);
    model.setDbpath(list.at(1));
    model.setDbpathmru(ListToText(list));
    QVERIFY(model.savetofile());

    QFile f(TWelcomeModel::FileName());
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("\xFF\xFE"));
    const QString text = LoadTextFileUTF16(TWelcomeModel::FileName());
    // Members in the record's order; the list is one text with escaped CR LF line ends.
    const QStringList order = {"forcenewdemodatabase", "rbnew", "rbopen", "rbview", "cbshowonstartup", "dbpath", "dbpathmru"};
    // Starting at -1 makes one comparison cover order and presence: a missing name gives -1, which
    // is never greater than the last position. The closing quote and colon keep "dbpath" from
    // matching inside "dbpathmru".
    qsizetype at = -1;
    for (const QString &name : order) {
        const qsizetype next = text.indexOf('"' + name + "\":");
        QVERIFY2(next > at, qPrintable(name));
        at = next;
    }
    // The raw pattern is the text as it stands in the file, with backslashes doubled and quotes
    // escaped.
    QVERIFY(text.contains(R"(a.qmz\r\nC:\\Old \"quoted\"\\b.qmz\r\n)"));

    // A second model, so the values can only come from the file.
    TWelcomeModel again;
    QVERIFY(again.loadfromfile());
    QCOMPARE(again.rbview(), true);
    QCOMPARE(again.rbopen(), false);
    QCOMPARE(again.forcenewdemodatabase(), false);
    QCOMPARE(again.cbshowonstartup(), true);
    QCOMPARE(again.dbpath(), list.at(1));
    QCOMPARE(TextToList(again.dbpathmru()), list);
}

void tst_welcomeModel::fileNewModelKeepsOnlyThePath()
{
    TFileNewModel model;
    model.setDbpath("/d/new.qmz");
    model.setDbpathmru("/d/new.qmz\r\n");
    QVERIFY(model.savetofile());
    TWelcomJSON written;
    QVERIFY(WelcomJSONFromText(LoadTextFileUTF16(TFileNewModel::FileName()), written));
    // All five flags must be false, including rbopen and cbshowonstartup, which are true in the
    // welcome defaults.
    QVERIFY(!written.forcenewdemodatabase && !written.rbnew && !written.rbopen && !written.rbview
            && !written.cbshowonstartup);
    QCOMPARE(written.dbpath, QString("/d/new.qmz"));

    // The welcome model's file is another one and stays untouched.
    QVERIFY(!QFile::exists(TWelcomeModel::FileName()));
    TFileNewModel again;
    QVERIFY(again.loadfromfile());
    QCOMPARE(again.dbpath(), QString("/d/new.qmz"));
    // The list of recent paths survives as well; what this model drops is the flags.
    QCOMPARE(again.dbpathmru(), QString("/d/new.qmz\r\n"));
}

void tst_welcomeModel::unwritableFileIsReported()
{
    // A folder in the file's place: the write fails without an exception.
    QVERIFY(QDir().mkpath(TWelcomeModel::FileName()));
    TWelcomeModel model;
    QVERIFY(!model.savetofile());
    // Loading from the folder fails too, and rbopen keeps its default.
    QVERIFY(!model.loadfromfile());
    QCOMPARE(model.rbopen(), true);
}

void tst_welcomeModel::listText_data()
{
    // "text" is what is read and "written" what the list turns back into. They differ where line
    // ends get normalised to CR LF.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("written");
    QTest::newRow("CR LF") << "a\r\nb\r\n" << QStringList{"a", "b"} << "a\r\nb\r\n";
    // A final line end closes the last entry and does not start an empty one, so both forms give
    // two entries.
    QTest::newRow("no final line end") << "a\r\nb" << QStringList{"a", "b"} << "a\r\nb\r\n";
    QTest::newRow("LF and CR") << "a\nb\rc" << QStringList{"a", "b", "c"} << "a\r\nb\r\nc\r\n";
    QTest::newRow("empty line kept") << "a\r\n\r\nb\r\n" << QStringList{"a", "", "b"} << "a\r\n\r\nb\r\n";
    // Empty text is a list of no entries, not one empty entry, and writes back without any line
    // end.
    QTest::newRow("empty") << "" << QStringList{} << "";
}

void tst_welcomeModel::listText()
{
    QFETCH(QString, text);
    QFETCH(QStringList, list);
    QFETCH(QString, written);
    QCOMPARE(TextToList(text), list);
    QCOMPARE(ListToText(list), written);
}

QTEST_MAIN(tst_welcomeModel)
#include "tst_welcomeModel.moc"
