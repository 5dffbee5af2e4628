/*
 * Checks the folder paths that TShell32 reports, most of them against a temporary home directory.
 * Those tests build a TempHomeFixture before the first lookup, so the expected paths can be put
 * together from its home() and configHome(). The Program Files test needs no home and checks only
 * the form of the path.
 */
#include "common/Shell32API.h"
#include "tests/support/TempHome.h"
#include <QDir>
#include <QtTest>

class TestShell32API : public QObject
{
    Q_OBJECT
private slots:
    void foldersMapToXdgWithOneTrailingSlash();
    void documentsLongFormHasNoTrailingSlash();
    void userDirsFileMovesDocuments();
    void programFiles();
};

void TestShell32API::foldersMapToXdgWithOneTrailingSlash()
{
    TempHomeFixture home;
    QVERIFY(home.isValid());
    QCOMPARE(TShell32::RoamingAppData(), home.configHome() + "/");
    QCOMPARE(TShell32::DesktopUser(), home.home() + "/Desktop/");
    QCOMPARE(TShell32::Documents(true), home.home() + "/Documents/");
    QCOMPARE(TShell32::StartupMenu(), home.configHome() + "/autostart/");
    QCOMPARE(TShell32::StartMenuUser(), home.home() + "/.local/share/applications/");
    QCOMPARE(TShell32::GetKnownFolderPath(TKnownFolder::Downloads, true), home.home() + "/Downloads/");
    // Folders that do not exist yet are still named (the data folders are created from them).
    QVERIFY(!QDir(TShell32::Documents(true)).exists());
}

void TestShell32API::documentsLongFormHasNoTrailingSlash()
{
    TempHomeFixture home;
    QCOMPARE(TShell32::Documents(false), home.home() + "/Documents");
}

void TestShell32API::userDirsFileMovesDocuments()
{
    TempHomeFixture home;
    // The folder has to exist first, because opening a QFile for writing creates no missing
    // directories.
    QDir().mkpath(home.configHome());
    QFile f(home.configHome() + "/user-dirs.dirs");
    QVERIFY(f.open(QIODevice::WriteOnly));
    // $HOME is written literally, so the lookup must expand it: "$HOME/Papers" has to come back as
    // the temporary home plus "/Papers/".
    f.write("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\nXDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n");
    f.close();
    QCOMPARE(TShell32::Documents(true), home.home() + "/Papers/");
    QCOMPARE(TShell32::DesktopUser(), home.home() + "/Schreibtisch/");
}

void TestShell32API::programFiles()
{
    // The location depends on the machine, so only its form is checked.
    const QString p = TShell32::ProgramFiles();
    QVERIFY(p.endsWith('/'));
    QVERIFY(!p.endsWith("//"));
    QVERIFY(QDir(p).isAbsolute());
}

QTEST_MAIN(TestShell32API)
#include "tst_Shell32API.moc"
