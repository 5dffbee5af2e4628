/*
 * Writes shortcuts, autostart entries and a file association into a throwaway home and compares
 * the resulting paths and bytes with what desktop environments expect. Qt Test runs init before
 * and cleanup after each test function and each data row, so no row sees files from another. The
 * text builders are tested first on plain strings, then CreateShortcut, RemoveShortcut and
 * RegisterFileAssociation are run against real folders. Each of these is also run a second time,
 * because repeating it must neither duplicate nor change anything. Results are read back with
 * read, and validate puts the written entries before the external checker.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "tests/support/TempHome.h"
#include "platform/desktop/DesktopEntry.h"
#include "platform/desktop/FileAssociation.h"
#include "platform/desktop/ShellLinks.h"

// Desktop entries, shortcuts and the file association written into temporary XDG folders.
class tst_DesktopIntegration : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void execArgument_data();
    void execArgument();
    void entryText();
    void shortcutFolders();
    void createAndRemove_data();
    void createAndRemove();
    void programWithBlanksAndAccents();
    void unknownLocationWritesNothing();
    void mimeAppsDefault_data();
    void mimeAppsDefault();
    void association();

private:
    static QByteArray read(const QString &path);
    // desktop-file-validate, when installed, accepts the file.
    static void validate(const QString &path);

    TempHomeFixture *m_home = nullptr;
    QByteArray m_oldConfigDirs;
    // Tells an unset variable from an empty one, since qgetenv returns an empty array for both and
    // cleanup must restore the right state.
    bool m_hadConfigDirs = false;
};

void tst_DesktopIntegration::init()
{
    // The home has to exist first, because the XDG_CONFIG_DIRS value below is built from its path.
    m_home = new TempHomeFixture;
    m_hadConfigDirs = qEnvironmentVariableIsSet("XDG_CONFIG_DIRS");
    m_oldConfigDirs = qgetenv("XDG_CONFIG_DIRS");
    // The folder inside the temporary home comes first in the list, so entries for the system-wide
    // autostart location land there and not under /etc.
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(m_home->home() + "/sys-xdg:/etc/xdg"));
}

void tst_DesktopIntegration::cleanup()
{
    if (m_hadConfigDirs)
        qputenv("XDG_CONFIG_DIRS", m_oldConfigDirs);
    else
        qunsetenv("XDG_CONFIG_DIRS");
    delete m_home;
}

QByteArray tst_DesktopIntegration::read(const QString &path)
{
    QFile f(path);
    // The marker makes a missing file fail a comparison visibly; an empty array would look the
    // same as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void tst_DesktopIntegration::validate(const QString &path)
{
    const QString tool = QStandardPaths::findExecutable("desktop-file-validate");
    if (tool.isEmpty())
        QSKIP("desktop-file-validate is not installed");
    QProcess p;
    // Merging both streams lets one readAll catch every message, whichever stream the tool prints
    // it on.
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(tool, {path});
    QVERIFY(p.waitForFinished());
    const QByteArray output = p.readAll();
    // A zero exit code is not enough: output that mentions an error fails too, while mere warnings
    // pass. The output becomes the failure text.
    QVERIFY2(p.exitCode() == 0 && !output.contains("error"), output.constData());
}

void tst_DesktopIntegration::execArgument_data()
{
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("quoted");
    QTest::newRow("plain") << "/usr/bin/qmz" << "/usr/bin/qmz";
    // A blank forces double quotes around the whole argument; without them the launcher would
    // split it into two.
    QTest::newRow("blank") << "/opt/my apps/qmz" << "\"/opt/my apps/qmz\"";
    QTest::newRow("accents") << "/home/zoë/qmz" << "\"/home/zoë/qmz\"";
    // Inside the quotes the double quote, backtick, dollar sign and backslash each get a backslash
    // in front. In plain characters, /a"b`c$d\e grows by four backslashes and the two outer
    // quotes.
    QTest::newRow("escaped inside quotes") << "/a\"b`c$d\\e" << "\"/a\\\"b\\`c\\$d\\\\e\"";
    // A percent sign starts a field code in an Exec line, so a literal one is doubled. It does not
    // call for quotes by itself.
    QTest::newRow("percent") << "/x/100%" << "/x/100%%";
    QTest::newRow("shell characters") << "/x/a;b&c" << "\"/x/a;b&c\"";
    // An empty argument must still appear as a pair of quotes, or it would vanish from the command
    // line.
    QTest::newRow("empty") << "" << "\"\"";
}

void tst_DesktopIntegration::execArgument()
{
    QFETCH(QString, argument);
    QFETCH(QString, quoted);
    QCOMPARE(DesktopExecArgument(argument), quoted);
}

void tst_DesktopIntegration::entryText()
{
    TDesktopEntry e;
    e.name = "Quillmark";
    // Traced through: this one backslash becomes two when the argument is quoted and four when the
    // line is escaped as a string value. The same backslash in workDir is no argument, so Path
    // shows two. The expected literal below doubles each of them once more for C++.
    e.program = "/opt/a\\b/qmz";
    // The field code is put after the quoted program as it stands; its percent sign is not doubled
    // as one in a path would be.
    e.fieldCode = "%f";
    e.workDir = "/opt/a\\b";
    e.icon = "quillmark";
    e.mimeTypes = {"application/x-quillmark"};
    e.noDisplay = true;
    // The Exec value is escaped twice: quoting inside the argument, then as a string value.
    QCOMPARE(DesktopEntryText(e),
             QByteArray("[Desktop Entry]\nType=Application\nVersion=1.0\nName=Quillmark\n"
                        "Exec=\"/opt/a\\\\\\\\b/qmz\" %f\nPath=/opt/a\\\\b\nIcon=quillmark\nTerminal=false\n"
                        "MimeType=application/x-quillmark;\nNoDisplay=true\n"));
    // A raw line break would end the value and start a new line in the entry, so it is written as
    // a backslash and a letter, as is the tab.
    QCOMPARE(DesktopEntryString("a\nb\tc"), QStringLiteral("a\\nb\\tc"));
}

void tst_DesktopIntegration::shortcutFolders()
{
    const QString home = m_home->home();
    QCOMPARE(ShortcutFolder(slDesktop), home + "/Desktop/");
    // Quick launch and start menu share one folder here, so a shortcut of the same name in both is
    // a single file.
    QCOMPARE(ShortcutFolder(slQuickLaunch), home + "/.local/share/applications/");
    QCOMPARE(ShortcutFolder(slStartMenu), home + "/.local/share/applications/");
    QCOMPARE(ShortcutFolder(slUserStartup), home + "/.config/autostart/");
    QCOMPARE(ShortcutFolder(slCommonStartup), home + "/sys-xdg/autostart/");
    // For this location the second argument is itself the folder, and a closing slash is added.
    QCOMPARE(ShortcutFolder(slSubFolder, "/tmp/x"), QStringLiteral("/tmp/x/"));
    // A number that is no known location gives an empty string, the sign CreateShortcut's callers
    // see as a failure further down.
    QCOMPARE(ShortcutFolder(2), QString());
    // A .lnk ending is replaced rather than kept in front of .desktop, so both spellings name the
    // same file.
    QCOMPARE(ShortcutFileName("Quillmark.lnk"), QStringLiteral("Quillmark.desktop"));
    QCOMPARE(ShortcutFileName("Quillmark"), QStringLiteral("Quillmark.desktop"));
    QCOMPARE(ShortcutPath(slQuickLaunch, "Quillmark", "Tools"), home + "/.local/share/applications/Tools/Quillmark.desktop");
    // With the variable unset the XDG default applies. cleanup restores the old state, so this
    // does not leak into later tests.
    qunsetenv("XDG_CONFIG_DIRS");
    QCOMPARE(SystemAutostartFolder(), QStringLiteral("/etc/xdg/autostart/"));
}

void tst_DesktopIntegration::createAndRemove_data()
{
    QTest::addColumn<int>("location");
    QTest::addColumn<QString>("file");
    QTest::newRow("desktop") << int(slDesktop) << "/Desktop/Quillmark.desktop";
    QTest::newRow("menu") << int(slQuickLaunch) << "/.local/share/applications/Quillmark.desktop";
    QTest::newRow("user autostart") << int(slUserStartup) << "/.config/autostart/Quillmark.desktop";
    QTest::newRow("system autostart") << int(slCommonStartup) << "/sys-xdg/autostart/Quillmark.desktop";
}

void tst_DesktopIntegration::createAndRemove()
{
    QFETCH(int, location);
    QFETCH(QString, file);
    const QString path = m_home->home() + file;
    const QString folder = QFileInfo(path).absolutePath();
    // Proves the row starts with no entry, so the later existence check can be due only to
    // CreateShortcut.
    QVERIFY(!ShortcutExists(location, "Quillmark"));

    QString linkPath;
    QString error;
    QVERIFY2(CreateShortcut("/usr/bin/qmz", location, {}, linkPath, "Quillmark", {}, {}, "quillmark", &error),
             qPrintable(error));
    QCOMPARE(linkPath, path);
    QVERIFY(ShortcutExists(location, "Quillmark"));
    const QByteArray first = read(path);
    // The line breaks on both sides pin the whole line; a longer value or a key merely ending in
    // Exec would not match.
    QVERIFY(first.contains("\nExec=/usr/bin/qmz\n"));
    // No working folder is given, so Path is taken from the program: /usr/bin/qmz yields /usr/bin.
    QVERIFY(first.contains("\nPath=/usr/bin\n"));
    QVERIFY(first.contains("\nIcon=quillmark\n"));
    // The executable bit is expected on the desktop icon alone; menu and autostart entries must be
    // without it.
    QCOMPARE(QFileInfo(path).isExecutable(), location == slDesktop);
    validate(path);

    // A second Setup replaces the entry: one file, the same text.
    QVERIFY(CreateShortcut("/usr/bin/qmz", location, {}, linkPath, "Quillmark", {}, {}, "quillmark"));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"Quillmark.desktop"});
    QCOMPARE(read(path), first);

    // A neighbour whose name starts the same way: removal has to match the full file name, not a
    // prefix.
    QFile other(folder + "/Quillmark-other.desktop");
    QVERIFY(other.open(QIODevice::WriteOnly));
    other.close();
    QVERIFY(RemoveShortcut(location, "Quillmark"));
    QVERIFY(!ShortcutExists(location, "Quillmark"));
    QCOMPARE(QDir(folder).entryList(QDir::Files), QStringList{"Quillmark-other.desktop"});
    QVERIFY(RemoveShortcut(location, "Quillmark"));   // already gone: no error
}

void tst_DesktopIntegration::programWithBlanksAndAccents()
{
    // Blanks, an accent, an apostrophe and double quotes in one path, to exercise both escaping
    // steps on a real file.
    const QString program = m_home->home() + "/Program Files/Zoë's \"tools\"/qmz";
    QString linkPath;
    QVERIFY(CreateShortcut(program, slDesktop, {}, linkPath, "Quillmark", {"--data", "a b"}, {}, {}));
    const QString text = QString::fromUtf8(read(linkPath));
    // Each double quote in the path gets one backslash from quoting, which string escaping turns
    // into two. The arguments are quoted one by one, so --data stays bare while "a b" gets its own
    // quotes.
    QVERIFY2(text.contains("Exec=\"" + m_home->home() + "/Program Files/Zoë's \\\\\"tools\\\\\"/qmz\" --data \"a b\"\n"),
             qPrintable(text));
    validate(linkPath);
}

void tst_DesktopIntegration::unknownLocationWritesNothing()
{
    // A marker value, to show that a failed call leaves the caller's path as it was.
    QString linkPath = "untouched";
    QString error;
    QVERIFY(!CreateShortcut("/usr/bin/qmz", 2, {}, linkPath, "Quillmark", {}, {}, {}, &error));
    QCOMPARE(linkPath, QStringLiteral("untouched"));
    QVERIFY(!error.isEmpty());

    // A folder that cannot be made: a file stands where it should be.
    QFile blocker(m_home->home() + "/Desktop");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QVERIFY(!CreateShortcut("/usr/bin/qmz", slDesktop, {}, linkPath, "Quillmark", {}, {}, {}, &error));
    // The message has to name the folder concerned, so that a user can tell which one could not be
    // made.
    QVERIFY(error.contains("Desktop"));
}

void tst_DesktopIntegration::mimeAppsDefault_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    const QString ours = "application/x-quillmark=quillmark-qmz.desktop;";
    // Empty input still yields both sections, parted by one blank line.
    QTest::newRow("no file") << "" << "[Default Applications]\n" + ours + "\n\n[Added Associations]\n" + ours + "\n";
    // Existing lines keep their place and the new one is added at the end of its section, not at
    // the end of the text.
    QTest::newRow("other types kept")
        << "[Default Applications]\ntext/plain=gedit.desktop;\n\n[Added Associations]\ntext/plain=gedit.desktop;\n"
        << "[Default Applications]\ntext/plain=gedit.desktop;\n" + ours
               + "\n\n[Added Associations]\ntext/plain=gedit.desktop;\n" + ours + "\n";
    // Our handler is already listed, but second. It moves to the front without being listed twice,
    // and old.desktop stays as the fallback. Only ours enters the added associations.
    QTest::newRow("another handler goes second")
        << "[Default Applications]\napplication/x-quillmark=old.desktop;quillmark-qmz.desktop;\n"
        << "[Default Applications]\napplication/x-quillmark=quillmark-qmz.desktop;old.desktop;\n\n"
           "[Added Associations]\n" + ours + "\n";
    QTest::newRow("second run changes nothing")
        << "[Default Applications]\n" + ours + "\n\n[Added Associations]\n" + ours + "\n"
        << "[Default Applications]\n" + ours + "\n\n[Added Associations]\n" + ours + "\n";
    // The same type appears as a key in a section that is not ours to edit, so the key must be
    // looked up per section.
    QTest::newRow("other sections untouched")
        << "[Removed Associations]\napplication/x-quillmark=bad.desktop;\n"
        << "[Removed Associations]\napplication/x-quillmark=bad.desktop;\n\n[Default Applications]\n" + ours
               + "\n\n[Added Associations]\n" + ours + "\n";
}

void tst_DesktopIntegration::mimeAppsDefault()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    QCOMPARE(MimeAppsWithDefault(before, "application/x-quillmark", "quillmark-qmz.desktop"), after);
}

void tst_DesktopIntegration::association()
{
    // The angle brackets and ampersand in the description check that it is escaped before it goes
    // into the XML package.
    TFileType type{".qmz", "application/x-quillmark", "Quillmark data <file> & more", "Quillmark", "quillmark"};
    QCOMPARE(AssociationDesktopId(type), QStringLiteral("quillmark-qmz.desktop"));
    const QString config = m_home->configHome();
    // Opening a file for writing does not create its folder, so the folder must be there first.
    QVERIFY(QDir().mkpath(config));
    QFile apps(config + "/mimeapps.list");
    QVERIFY(apps.open(QIODevice::WriteOnly));
    // A list that already has content shows that registering merges into it instead of replacing
    // it.
    apps.write("[Default Applications]\ntext/plain=gedit.desktop;\n");
    apps.close();

    // The blank in the folder name means the Exec line must come out quoted.
    const QString program = m_home->home() + "/my programs/qmz";
    QString error;
    QVERIFY2(RegisterFileAssociation(type, program, &error), qPrintable(error));
    const QString data = m_home->home() + "/.local/share";
    const QString package = data + "/mime/packages/quillmark-qmz.xml";
    QVERIFY(read(package).contains("<glob pattern=\"*.qmz\"/>"));
    QVERIFY(read(package).contains("<comment>Quillmark data &lt;file&gt; &amp; more</comment>"));
    const QString handler = data + "/applications/quillmark-qmz.desktop";
    const QByteArray entry = read(handler);
    QVERIFY(entry.contains("Exec=\"" + QFile::encodeName(program) + "\" %f\n"));
    QVERIFY(entry.contains("MimeType=application/x-quillmark;\n"));
    QVERIFY(entry.contains("NoDisplay=true\n"));
    validate(handler);
    // Kept whole, as the later comparison after a second registration is byte for byte.
    const QByteArray list = read(config + "/mimeapps.list");
    QVERIFY(list.startsWith("[Default Applications]\ntext/plain=gedit.desktop;\napplication/x-quillmark=quillmark-qmz.desktop;\n"));
    // The database is built by an external tool, so its results can be expected only where that
    // tool is installed.
    if (!QStandardPaths::findExecutable("update-mime-database").isEmpty()) {
        // The database knows the type by its glob now.
        QVERIFY(QFile::exists(data + "/mime/application/x-quillmark.xml"));
        QVERIFY(read(data + "/mime/globs2").contains("application/x-quillmark:*.qmz"));
    }

    // Again: nothing is duplicated.
    QVERIFY(RegisterFileAssociation(type, program, &error));
    QCOMPARE(read(config + "/mimeapps.list"), list);
    QCOMPARE(QDir(data + "/mime/packages").entryList(QDir::Files), QStringList{"quillmark-qmz.xml"});
}

QTEST_MAIN(tst_DesktopIntegration)
#include "tst_DesktopIntegration.moc"
