#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>

#include "tests/support/TempHome.h"
#include "tests/support/TimeZoneGuard.h"
#include "common/ProductFolders.h"
#include "app/files/UpdateList.h"
#include "app/files/UpdateNotesView.h"
#include "platform/ini/IniFile.h"

// The update checks' rules without network or window: versions, the version list, the daily
// start-up rule, the addresses and how the notes view treats what the network sends.
class tst_updateRules : public QObject
{
    Q_OBJECT
    // Dates of the daily rule must not move with daylight saving.
    const TimeZoneGuard m_zone{"America/New_York"};

private slots:
    void versionRules_data();
    void versionRules();
    void publishedDigits_data();
    void publishedDigits();
    void versionList_data();
    void versionList();
    void startupDue_data();
    void startupDue();
    void siteAddresses_data();
    void siteAddresses();
    void linkTargets_data();
    void linkTargets();
    void notesLoadNoResources();
    void statusBoxShowsNoTextCursor();
};

Q_DECLARE_METATYPE(TVersionDigits)

void tst_updateRules::versionRules_data()
{
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("published");
    QTest::addColumn<bool>("autoNewer");
    QTest::addColumn<bool>("onlineNewer");
    QTest::newRow("next release") << "2.0.30.0" << "2.0.31.0" << true << true;
    QTest::newRow("next minor") << "2.0.30.0" << "2.1.0.0" << false << true;
    QTest::newRow("next major") << "2.0.30.0" << "3.0.0.0" << false << true;
    QTest::newRow("next build") << "2.0.30.0" << "2.0.30.5" << false << true;
    QTest::newRow("older") << "2.0.30.0" << "1.9.99.0" << false << false;
    QTest::newRow("same") << "2.0.30.0" << "2.0.30.0" << false << false;
    QTest::newRow("older minor, newer release") << "2.1.30.0" << "2.0.31.0" << false << true;
    QTest::newRow("major 3 ignores the release") << "3.0.1.0" << "3.0.2.0" << true << false;
    QTest::newRow("major 3 still compares the build") << "3.0.1.0" << "3.0.1.1" << false << true;
    QTest::newRow("unknown own version") << "Unknown" << "0.0.1.0" << true << true;
    QTest::newRow("own part not a number") << "2.x.30.0" << "2.0.31.0" << true << true;
}

void tst_updateRules::versionRules()
{
    QFETCH(QString, own);
    QFETCH(QString, published);
    QFETCH(bool, autoNewer);
    QFETCH(bool, onlineNewer);
    const std::optional<TVersionDigits> p = PublishedVersionDigits(published);
    QVERIFY(p);
    QCOMPARE(AutoUpdateIsNewer(OwnVersionDigits(own), *p), autoNewer);
    QCOMPARE(OnlineCheckIsNewer(OwnVersionDigits(own), *p), onlineNewer);
}

void tst_updateRules::publishedDigits_data()
{
    QTest::addColumn<QString>("exe");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<TVersionDigits>("digits");
    QTest::newRow("four parts") << "2.0.31.7" << true << TVersionDigits{2, 0, 31, 7};
    QTest::newRow("blanks around") << " 2.0.31.7 " << true << TVersionDigits{2, 0, 31, 7};
    QTest::newRow("release and build missing") << "2.1" << true << TVersionDigits{2, 1, 0, 0};
    QTest::newRow("release and build not numbers") << "2.1.x.y" << true << TVersionDigits{2, 1, 0, 0};
    QTest::newRow("no value") << "" << false << TVersionDigits{};
    QTest::newRow("minor missing") << "2" << false << TVersionDigits{};
    QTest::newRow("major not a number") << "two.0.31.0" << false << TVersionDigits{};
    QTest::newRow("minor not a number") << "2.?.31.0" << false << TVersionDigits{};
}

void tst_updateRules::publishedDigits()
{
    QFETCH(QString, exe);
    QFETCH(bool, readable);
    QFETCH(TVersionDigits, digits);
    const std::optional<TVersionDigits> p = PublishedVersionDigits(exe);
    QCOMPARE(p.has_value(), readable);
    if (readable)
        QCOMPARE(*p, digits);
}

void tst_updateRules::versionList_data()
{
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QString>("program");
    QTest::newRow("empty") << QByteArray() << 0 << "" << "";
    QTest::newRow("one empty line") << QByteArray("\r\n") << 1 << "" << "";
    QTest::newRow("usual") << QByteArray("exe=2.0.31.0\r\nprogram=1\r\n") << 2 << "2.0.31.0" << "1";
    QTest::newRow("names in any case, other names ignored")
        << QByteArray("Title=x\nEXE=2.1.0.0\nProgram= \n") << 3 << "2.1.0.0" << " ";
    QTest::newRow("first of two wins") << QByteArray("exe=1.0.0.0\rexe=9.0.0.0") << 2 << "1.0.0.0" << "";
    QTest::newRow("value holding '='") << QByteArray("program=a=b") << 1 << "" << "a=b";
    QTest::newRow("Latin-1 without mark") << QByteArray("program=caf\xe9") << 1 << "" << QString::fromUtf8("café");
    QTest::newRow("UTF-8 with mark") << QByteArray("\xef\xbb\xbfprogram=caf\xc3\xa9") << 1 << "" << QString::fromUtf8("café");
    const QString utf16 = QStringLiteral("exe=2.0.31.0\r\nprogram=1");
    QByteArray le("\xff\xfe");
    le.append(reinterpret_cast<const char *>(utf16.utf16()), utf16.size() * 2);
    QTest::newRow("UTF-16LE with mark") << le << 2 << "2.0.31.0" << "1";
}

void tst_updateRules::versionList()
{
    QFETCH(QByteArray, data);
    QFETCH(int, lines);
    QFETCH(QString, exe);
    QFETCH(QString, program);
    const TUpdateList list = ParseUpdateList(data);
    QCOMPARE(list.lineCount, lines);
    QCOMPARE(list.exe, exe);
    QCOMPARE(list.program, program);
}

void tst_updateRules::startupDue_data()
{
    QTest::addColumn<QString>("update");
    QTest::addColumn<QString>("date");
    QTest::addColumn<bool>("due");
    // Today is the day the clocks go forward in New York.
    QTest::newRow("never checked") << "1" << "" << true;
    QTest::newRow("checked yesterday") << "1" << "03/07/2026" << true;
    QTest::newRow("checked today") << "1" << "03/08/2026" << false;
    QTest::newRow("checked today, short form") << "1" << "3/8/2026" << false;
    QTest::newRow("unreadable date") << "1" << "2026-03-08" << true;
    QTest::newRow("switched off") << "0" << "" << false;
    QTest::newRow("only exactly 1 switches on") << " 1" << "" << false;
    QTest::newRow("true is not 1") << "True" << "" << false;
}

void tst_updateRules::startupDue()
{
    QFETCH(QString, update);
    QFETCH(QString, date);
    QFETCH(bool, due);
    QCOMPARE(StartupCheckDue(update, date, QDate(2026, 3, 8)), due);
    QCOMPARE(CheckDateText(QDate(2026, 3, 8)), QStringLiteral("03/08/2026"));
}

void tst_updateRules::siteAddresses_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("downloadText");
    QTest::addColumn<QString>("root");
    QTest::newRow("maker's site") << "" << "https://www.brix.example/updates/quillmark2.txt"
                                  << "https://www.brix.example/updates/qmzprogdata.txt"
                                  << "http://www.brix.example/download.htm" << "https://www.brix.example/?src=QMZ";
    QTest::newRow("mirror with a folder")
        << "http://127.0.0.1:8080/quillmark/" << "http://127.0.0.1:8080/quillmark/updates/quillmark2.txt"
        << "http://127.0.0.1:8080/quillmark/updates/qmzprogdata.txt"
        << "http://127.0.0.1:8080/quillmark/download.htm" << "http://127.0.0.1:8080/quillmark/?src=QMZ";
    const QString maker = "https://www.brix.example/updates/quillmark2.txt";
    QTest::newRow("local file refused") << "file:///etc" << maker << "" << "" << "";
    QTest::newRow("ftp refused") << "ftp://mirror.example" << maker << "" << "" << "";
    QTest::newRow("no host refused") << "https:" << maker << "" << "" << "";
    QTest::newRow("password in the address refused") << "https://me:secret@mirror.example" << maker << "" << "" << "";
    QTest::newRow("junk") << "not an address" << maker << "" << "" << "";
}

void tst_updateRules::siteAddresses()
{
    QFETCH(QString, setting);
    QFETCH(QString, list);
    QFETCH(QString, notes);
    QFETCH(QString, downloadText);
    QFETCH(QString, root);
    TempHomeFixture home;
    EnsureProductFolders();
    if (!setting.isEmpty()) {
        IniFile ini(SettingsIniPath());
        ini.writeString("Update", "Site", setting);
        QVERIFY(ini.save());
    }
    const TUpdateSite site = TUpdateSite::fromSettings();
    QCOMPARE(site.versionList().toString(), list);
    if (!notes.isEmpty()) {
        QCOMPARE(site.releaseNotes().toString(), notes);
        QCOMPARE(site.downloadPageText(), downloadText);
        QCOMPARE(site.siteRoot().toString(), root);
    }
}

void tst_updateRules::linkTargets_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QString>("target");
    QTest::newRow("https") << "https://www.brix.example/news" << "https://www.brix.example/news";
    QTest::newRow("http") << "http://www.brix.example/a b" << "http://www.brix.example/a%20b";
    QTest::newRow("script") << "javascript:alert(1)" << "";
    QTest::newRow("local file") << "file:///etc/passwd" << "";
    QTest::newRow("mail") << "mailto:someone@brix.example" << "";
    QTest::newRow("program") << "/usr/bin/xterm" << "";
    QTest::newRow("no host") << "https:///x" << "";
}

void tst_updateRules::linkTargets()
{
    QFETCH(QString, href);
    QFETCH(QString, target);
    QCOMPARE(TUpdateNotesView::linkTarget(href), target);
}

void tst_updateRules::notesLoadNoResources()
{
    QTemporaryDir dir;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    const QString png = dir.filePath("secret.png");
    QVERIFY(image.save(png));
    const QUrl local = QUrl::fromLocalFile(png);

    // A plain document reads the local file: the view must not.
    QTextDocument plain;
    plain.setHtml("<img src=\"" + local.toString() + "\">");
    QVERIFY(plain.resource(QTextDocument::ImageResource, local).isValid());

    TUpdateNotesView view;
    view.clearView();
    view.insertNotes("<p>New: <b>faster</b> lists</p><img src=\"" + local.toEncoded() + "\">"
                     "<script>document.write('x')</script>");
    view.addText("- On-Line Check Complete");
    QVERIFY(!view.document()->resource(QTextDocument::ImageResource, local).isValid());
    QVERIFY(view.toPlainText().startsWith("New: faster lists"));
    QVERIFY(view.toPlainText().endsWith("\n- On-Line Check Complete"));
    QVERIFY(!view.toPlainText().contains("document.write"));

    // The program's line after notes ending in a linked list item is neither in the list nor a link.
    view.clearView();
    view.insertNotes("<ul><li>See <a href=\"https://www.brix.example/\">the site</a></li></ul>");
    view.addText("- On-Line Check Complete");
    const QTextBlock last = view.document()->lastBlock();
    QCOMPARE(last.text(), QStringLiteral("- On-Line Check Complete"));
    QVERIFY(!last.textList());
    QVERIFY(!last.begin().fragment().charFormat().isAnchor());
}

// The box is focused as any control is; being read-only, it draws no caret where text would go.
void tst_updateRules::statusBoxShowsNoTextCursor()
{
    QApplication::setCursorFlashTime(0);   // a caret that is drawn stays drawn
    TUpdateNotesView view;
    view.resize(200, 100);
    QPalette palette = view.palette();
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    view.setPalette(palette);
    view.show();
    view.activateWindow();
    view.setFocus();
    QVERIFY(QTest::qWaitForWindowActive(&view));
    QTRY_VERIFY(view.hasFocus());
    const QImage shown = view.viewport()->grab().toImage();
    int marked = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (QColor(shown.pixel(x, y)).lightness() < 128)
                ++marked;
    QCOMPARE(marked, 0);
    // Selecting and copying by keyboard still work.
    view.addText("- On-Line Check Complete");
    QTest::keyClick(&view, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(view.textCursor().selectedText(), QStringLiteral("- On-Line Check Complete"));
}

QTEST_MAIN(tst_updateRules)
#include "tst_updateRules.moc"
