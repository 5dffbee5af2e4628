/*
 * Checks the version texts and numbers, the expansion of product placeholders, the application
 * data folder and the most-recently-used list of a combo box. Version tests compare an oqVerInfo
 * made by default, which carries the version of the build, with one made for a path that has no
 * version information. The slots share no state: each builds its own objects, and the folder test
 * sets up a temporary home for itself.
 */
#include "common/klaVer.h"
#include "tests/support/TempHome.h"
#include "qmVersion.h"
#include <QComboBox>
#include <QDir>
#include <QtTest>

class TestKlaVer : public QObject
{
    Q_OBJECT
private slots:
    void versionTexts_data();
    void versionTexts();
    void versionNumbers();
    void fileWithoutVersionInformation();
    void versionComesFromTheBuild();
    void expandProductText_data();
    void expandProductText();
    void productAppDataFolderIsCreated();
    void mruAddEditText();
    void mruSearchesOnlyFirst16OfLongLists();
};

void TestKlaVer::versionTexts_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<bool>("shortForm");
    QTest::addColumn<QString>("text");
    QTest::newRow("digits") << "digits" << false << "2.0.30.0";
    QTest::newRow("digits short") << "digits" << true << "2-0";
    QTest::newRow("A") << "A" << false << "2.0.30";
    QTest::newRow("A short") << "A" << true << "2-0";
    QTest::newRow("2") << "2" << false << "2.0.30";
    QTest::newRow("2 ignores short") << "2" << true << "2.0.30";
    // The number equals 30 * 65536 + 0, the release in the upper 16 bits and the build in the
    // lower. The short form gives major and minor instead, as it does for the first two kinds.
    QTest::newRow("build") << "build" << false << "1966080";
    QTest::newRow("build short") << "build" << true << "2-0";
}

// Maps the row's name to a method. A name that is not listed falls through to the build text, so a
// misspelt row would test that one.
static QString versionText(const oqVerInfo &v, const QString &which, bool shortForm)
{
    if (which == "digits") return v.GetVersionDigits(shortForm);
    if (which == "A") return v.GetVersionDigitsA(shortForm);
    if (which == "2") return v.GetVersionDigits2(shortForm);
    return v.GetVersionDigitsBuild(shortForm);
}

void TestKlaVer::versionTexts()
{
    QFETCH(QString, which);
    QFETCH(bool, shortForm);
    QFETCH(QString, text);
    const oqVerInfo v;
    QVERIFY(v.VerInfoPresent);
    QCOMPARE(versionText(v, which, shortForm), text);
    // Each row is run a second time without version information, where all four methods give the
    // same word in either form.
    QCOMPARE(versionText(oqVerInfo::CreateA("/no/such/file"), which, shortForm), QString("Unknown"));
}

void TestKlaVer::versionNumbers()
{
    int a = 0, b = 0, c = 0, d = 0;
    oqVerInfo().GetVersionDigits(a, b, c, d);
    QCOMPARE(QList<int>({a, b, c, d}), QList<int>({2, 0, 30, 0}));
    // The variables still hold 2, 0, 30 and 0 from the first call, so the comparison proves that
    // all four are overwritten with -1.
    oqVerInfo::CreateA("/no/such/file").GetVersionDigits(a, b, c, d);
    QCOMPARE(QList<int>({a, b, c, d}), QList<int>({-1, -1, -1, -1}));
}

void TestKlaVer::fileWithoutVersionInformation()
{
    QVERIFY(!oqVerInfo::CreateA(QCoreApplication::applicationDirPath()).VerInfoPresent);
    QVERIFY(oqVerInfo::CreateA(QCoreApplication::applicationFilePath()).VerInfoPresent);
}

void TestKlaVer::versionComesFromTheBuild()
{
    QCOMPARE(sVersionText, QStringLiteral("%1.%2.%3.%4").arg(QM_VERSION_MAJOR).arg(QM_VERSION_MINOR)
                               .arg(QM_VERSION_RELEASE).arg(QM_VERSION_BUILD));
    // Pins the literal besides the macros. A new version number means changing this line, the rows
    // of versionTexts, versionNumbers and the first row of expandProductText.
    QCOMPARE(sVersionText, QString("2.0.30.0"));
}

void TestKlaVer::expandProductText_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("out");
    QTest::newRow("name and version") << "%APPNAME% %VERSION%" << "Quillmark 2.0.30.0";
    QTest::newRow("lower case untouched") << "%appname%" << "%appname%";
    QTest::newRow("every occurrence") << "%APPNAME%/%APPNAME%" << "Quillmark/Quillmark";
    // These three placeholders are known but have empty values, so they vanish. An unknown one is
    // kept with its percent signs, and so is a percent sign standing alone.
    QTest::newRow("empty values") << "[%APPHELP%%APPTYPE%%ETC%]" << "[]";
    QTest::newRow("fixed texts") << "%COMPANY% %APPYEAR%" << "Brix 2019";
    QTest::newRow("unknown kept") << "%NOPE% 100%" << "%NOPE% 100%";
}

void TestKlaVer::expandProductText()
{
    QFETCH(QString, in);
    QFETCH(QString, out);
    QCOMPARE(ExpandProductText(in), out);
}

void TestKlaVer::productAppDataFolderIsCreated()
{
    // Has to exist before the folder is asked for, because the expected path lies under its
    // configHome().
    TempHomeFixture home;
    const QString folder = ProductAppDataFolder();
    QCOMPARE(folder, home.configHome() + "/Quillmark/");
    QVERIFY(QDir(folder).exists());
    // The web addresses of the update checks are https.
    for (const char *p : {"%WEBFAQ%", "%WEBCHANGE%", "%WEBHELP%", "%WEBSITEDL%", "%WEBDL%",
                          "%WEBREADME%", "%WEBSETUP%", "%WEBSITE%"})
        QVERIFY2(ExpandProductText(p).startsWith("https://"), p);
    QVERIFY(ExpandProductText("%WEBFAQ%").endsWith(
        "/vbulletin/forumdisplay.php?20-Frequently-Asked-Questions-Quillmark-(Read-Only)"));
    QVERIFY(ExpandProductText("%WEBDL%").endsWith("/updates/hollybrook.txt"));
}

void TestKlaVer::mruAddEditText()
{
    QComboBox box;
    box.setEditable(true);
    box.addItems({"one", "two", "three", "ABC", "five"});

    box.setEditText("abc");
    // False means the text was already listed. The search ignores case and moves the found entry
    // to the top: ABC goes from index 3 to 0, the three before it move down by one, and "five"
    // stays at index 4.
    QVERIFY(!MruAddEditText(&box));
    QCOMPARE(box.itemText(0), QString("ABC"));   // keeps its own case
    QCOMPARE(box.count(), 5);
    QCOMPARE(box.itemText(4), QString("five"));

    box.setEditText("new");
    // True means a new entry was inserted at the top, so the count grows from 5 to 6.
    QVERIFY(MruAddEditText(&box));
    QCOMPARE(box.itemText(0), QString("new"));
    QCOMPARE(box.count(), 6);

    QComboBox empty;
    empty.setEditable(true);
    empty.setEditText("first");
    QVERIFY(MruAddEditText(&empty));
    QCOMPARE(empty.count(), 1);
    QCOMPARE(empty.itemText(0), QString("first"));
}

void TestKlaVer::mruSearchesOnlyFirst16OfLongLists()
{
    QComboBox box;
    box.setEditable(true);
    for (int i = 0; i < 40; ++i)
        box.addItem(QString("item%1").arg(i));
    box.setEditText("item20");
    // item20 sits at index 20, past the searched indexes 0 to 15. It is therefore taken as new and
    // the list holds it twice, which gives 41 entries.
    QVERIFY(MruAddEditText(&box));
    QCOMPARE(box.count(), 41);
    QCOMPARE(box.itemText(0), QString("item20"));

    box.setEditText("ITEM15");   // item15 is now at position 16: outside the searched part
    QVERIFY(MruAddEditText(&box));
    box.setEditText("item14");   // position 16 after the insert above, so still not found
    QVERIFY(MruAddEditText(&box));
    box.setEditText("item0");
    // Three inserts have moved item0 from index 0 to 3, still inside the searched part, so it is
    // found and moved up.
    QVERIFY(!MruAddEditText(&box));
    QCOMPARE(box.itemText(0), QString("item0"));
}

QTEST_MAIN(TestKlaVer)
#include "tst_klaVer.moc"
