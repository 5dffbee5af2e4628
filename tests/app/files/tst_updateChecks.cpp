/*
 * Drives the forms through real HTTP exchanges on the loopback interface and compares the text
 * they show, the state of their buttons and the files they leave. Before every test, init builds a
 * new home folder, message box presenter, clock and server, then writes the server's address into
 * the settings, which is how the forms come to ask it. A test usually sets the answers with
 * publish, starts a check and spins the event loop until the form reports its end. Pages the forms
 * open land in m_opened instead of a browser. cleanup deletes leftover forms before the server and
 * the guards they were working with.
 */
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/FakeClock.h"
#include "tests/app/files/LocalHttpServer.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempHome.h"
#include "tests/support/TimeZoneGuard.h"
#include "common/ProductFolders.h"
#include "app/files/UpdateDownload.h"
#include "app/files/UpdateForm.h"
#include "platform/widgets/KeyboardRules.h"
#include "app/files/UpdateNotesView.h"
#include "app/files/gkxHelpUpdate.h"
#include "app/files/klaCoreHelpUpdate.h"
#include "common/klaVer.h"
#include "platform/ini/IniFile.h"

// Both update forms against a local server: what they request, what they show for each answer,
// the daily start-up rule, and what they refuse (redirects, untrusted certificates, huge bodies).
// The program's own version is 2.0.30.0.
// Generous for a busy machine; the tests of a silent server shorten it.
constexpr int kDeadline = 8000;

class tst_updateChecks : public QObject
{
    Q_OBJECT
public slots:
    // Public on purpose: Qt Test runs private slots as tests, and QDesktopServices calls this one
    // by its name, so it has to stay a slot taking a single QUrl.
    void openUrl(const QUrl &url) { m_opened.append(url); }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void requestHeaders();
    void autoUpdateOutcomes_data();
    void autoUpdateOutcomes();
    void onlineCheckOutcomes_data();
    void onlineCheckOutcomes();
    void untrustedCertificateIsRefused();
    void noAnswerSaysWhy();
    void versionListFile();
    void missingListFileLines();
    void offlineAndNoFolder();
    void startupCheck_data();
    void startupCheck();
    void startupShowsNewRelease();
    void startupCheckDateNotKept();
    void keysWhileChecking();
    void buttonsOpenOnlyPages();
    void linkNeedsCtrlClick();
    void enterPressesTheFocusedButton();

private:
    // Sets both answers at once and has to run before the check starts. The defaults give a good
    // status for each and a short HTML note, which the views show as "Timer fixed."
    void publish(const QByteArray &list, const QByteArray &notes = "<p>Timer <b>fixed</b>.</p>",
                 int listStatus = 200, int notesStatus = 200);
    void setSetting(const QString &key, const QString &value);
    QString setting(const QString &key) const;
    // Both forms are looked into by object name, so renaming memDebug or one of the buttons in a
    // form has to be followed here.
    static QString viewText(QWidget *form) { return form->findChild<TUpdateNotesView *>("memDebug")->toPlainText(); }
    static QPushButton *button(QWidget *form, const char *name) { return form->findChild<QPushButton *>(name); }
    static void screenshot(QWidget *w, const QString &name);

    TempHomeFixture *m_home = nullptr;
    ScriptedMessageBoxPresenter *m_boxes = nullptr;
    FakeClockGuard *m_clock = nullptr;
    LocalHttpServer *m_server = nullptr;
    QList<QUrl> m_opened;
    // Lives as long as the test object, so the zone is already in place when init builds its local
    // date and time for the fake clock.
    const TimeZoneGuard m_zone{"Europe/Berlin"};
};

void tst_updateChecks::initTestCase()
{
    InstallKeyboardRules();   // as the program does at start
    // No test ever starts a browser.
    QDesktopServices::setUrlHandler("http", this, "openUrl");
    QDesktopServices::setUrlHandler("https", this, "openUrl");
    QDesktopServices::setUrlHandler("mailto", this, "openUrl");
    // The file scheme is caught too, so that linkNeedsCtrlClick can tell a refused local link from
    // one that was handed on: either way nothing would show on the screen, but only the second
    // would fill m_opened.
    QDesktopServices::setUrlHandler("file", this, "openUrl");
}

void tst_updateChecks::cleanupTestCase()
{
    for (const char *scheme : {"http", "https", "mailto", "file"})
        QDesktopServices::unsetUrlHandler(scheme);
}

// The order matters: the folders and the settings file belong in the temporary home, so that comes
// first, and the server must be listening before its address can be stored as Site.
void tst_updateChecks::init()
{
    m_home = new TempHomeFixture;
    QVERIFY(m_home->isValid());
    EnsureProductFolders();
    m_boxes = new ScriptedMessageBoxPresenter;
    // The fake today is 03/29/2026, the date the start-up tests expect to find saved. In Berlin
    // this day has only 23 hours, so a date rule that counted in spans of 24 hours could go wrong
    // here.
    m_clock = new FakeClockGuard(QDateTime(QDate(2026, 3, 29), QTime(10, 0)));   // clocks go forward
    m_server = new LocalHttpServer;
    QVERIFY(m_server->start());
    setSetting("Site", m_server->base());
    m_opened.clear();
    // Probe and deadline are static and outlive a test. offlineAndNoFolder swaps the first and
    // keysWhileChecking cuts the second to 500 ms, so both are put back for every test.
    TUpdateDownload::setConnectionProbe([] { return true; });
    TUpdateDownload::setTimeoutMs(kDeadline);
}

// Forms made on a test's stack are gone by now. What can remain is a form that
// CheckForUpdatesOnline created, for example when a test stopped early at a failed comparison.
void tst_updateChecks::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TUpdateForm *>(w))
            delete w;
    delete m_server;
    delete m_clock;
    delete m_boxes;
    delete m_home;
}

// The fields of an answer are the status, the body, extra header lines and a flag that keeps the
// server silent; only keysWhileChecking sets that flag.
void tst_updateChecks::publish(const QByteArray &list, const QByteArray &notes, int listStatus, int notesStatus)
{
    m_server->answers["/updates/quillmark2.txt"] = {listStatus, list, {}, false};
    m_server->answers["/updates/qmzprogdata.txt"] = {notesStatus, notes, {}, false};
}

// Saves at once, so that a form reading the settings file finds the value. A failed save marks the
// test as failed, but QVERIFY returns from this helper only and the caller goes on.
void tst_updateChecks::setSetting(const QString &key, const QString &value)
{
    IniFile ini(SettingsIniPath());
    ini.writeString("Update", key, value);
    QVERIFY(ini.save());
}

// Reads through a new IniFile on each call, so a QTRY_COMPARE that polls it sees a value the form
// saved in the meantime.
QString tst_updateChecks::setting(const QString &key) const
{
    return IniFile(SettingsIniPath()).readString("Update", key);
}

// Does nothing unless QM_SCREENSHOTS is set in the environment; its value does not matter. The
// pictures go to the system's temporary folder and no test depends on them.
void tst_updateChecks::screenshot(QWidget *w, const QString &name)
{
    if (qEnvironmentVariableIsSet("QM_SCREENSHOTS"))
        w->grab().save(QDir::tempPath() + "/" + name + ".png");
}

// The list is asked for first and the notes second. The notes are fetched although this list has
// no program line, so that line decides only whether they are shown.
void tst_updateChecks::requestHeaders()
{
    publish("exe=2.0.30.0\r\n");
    TklbCoreHelpUpdate form;
    form.btnCheckClick();
    QTRY_VERIFY(!form.isChecking());
    QCOMPARE(m_server->requests.size(), 2);
    const QByteArray list = m_server->requests.at(0);
    QVERIFY(list.startsWith("GET /updates/quillmark2.txt HTTP/1.1\r\n"));
    QVERIFY(list.contains("\r\nUser-Agent: Mozilla/5.0 (Windows NT 6.1; WOW64; rv:21.0) Gecko/20100101 Firefox/21.0; Mintora)"));
    QVERIFY(list.contains("\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
    QVERIFY(m_server->requests.at(1).startsWith("GET /updates/qmzprogdata.txt HTTP/1.1\r\n"));
}

// Each row gives the two answers, then the whole text expected in the view and whether btnUpdate
// ends up enabled. The number in brackets in a failure line tells which request failed: 1 for the
// list, 2 for the notes. For the list, the HTTP status follows.
void tst_updateChecks::autoUpdateOutcomes_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("listStatus");
    QTest::addColumn<int>("notesStatus");
    QTest::addColumn<QString>("view");
    QTest::addColumn<bool>("newer");
    const QString current = "- Program is current - No need to update Program.\n- On-Line Check Complete";
    QTest::newRow("newer release") << QByteArray("exe=2.0.31.0\r\nprogram=1\r\n") << 200 << 200
                                   << "Timer fixed.\n- Main Program Needs Updating.\n- On-Line Check Complete" << true;
    // A lone space after "program=" counts as blank: the notes are still fetched, as the request
    // count in autoUpdateOutcomes shows, but they stay out of the view.
    QTest::newRow("newer, notes not wanted") << QByteArray("exe=2.0.31.0\r\nprogram= \r\n") << 200 << 200
                                             << "- Main Program Needs Updating.\n- On-Line Check Complete" << true;
    QTest::newRow("same") << QByteArray("exe=2.0.30.0\r\nprogram=1\r\n") << 200 << 200 << "Timer fixed.\n" + current << false;
    QTest::newRow("older") << QByteArray("exe=1.9.99.0\r\n") << 200 << 200 << current << false;
    QTest::newRow("newer minor only counts for the On-Line Check") << QByteArray("exe=2.1.0.0") << 200 << 200 << current << false;
    QTest::newRow("list not found") << QByteArray("gone") << 404 << 200
                                    << "Download is incomplete. Please try again (1) - 404\n" << false;
    QTest::newRow("notes not found") << QByteArray("exe=2.0.31.0") << 200 << 404
                                     << "Download is incomplete. Please try again (2)\n" << false;
    // An empty body and a body without a usable exe line both arrive with status 200 but get
    // different error texts. Neither may enable the button.
    QTest::newRow("empty list") << QByteArray() << 200 << 200 << "Error: Update List not found\nUpdate Complete" << false;
    QTest::newRow("no exe") << QByteArray("program=1\r\n") << 200 << 200
                            << "Error: Update List could not be read\nUpdate Complete" << false;
    QTest::newRow("damaged exe") << QByteArray("exe=<html>\r\n") << 200 << 200
                                 << "Error: Update List could not be read\nUpdate Complete" << false;
    // One byte over the limit. The server sends 200, yet the form reports 0, because an oversized
    // answer is treated as a failed request with its reason on the next line.
    QTest::newRow("huge list") << QByteArray(TUpdateDownload::kMaxBody + 1, 'x') << 200 << 200
                               << "Download is incomplete. Please try again (1) - 0\nThe answer was too large.\n" << false;
    // The list line is 14 bytes long, 12 characters plus CR and LF, so kMaxBody - 14 spaces bring
    // the body to exactly kMaxBody. The limit itself is therefore still accepted, and the trailing
    // blanks do not disturb the reading of exe.
    QTest::newRow("list of exactly 64 KB")
        << QByteArray("exe=2.0.31.0\r\n").append(TUpdateDownload::kMaxBody - 14, ' ') << 200 << 200
        << "- Main Program Needs Updating.\n- On-Line Check Complete" << true;
}

// Takes one row through the whole life of a check: the greeting, the running state, then the
// result. The texts are compared in full, so the greeting must be gone from the view when the
// check ends.
void tst_updateChecks::autoUpdateOutcomes()
{
    QFETCH(QByteArray, list);
    QFETCH(int, listStatus);
    QFETCH(int, notesStatus);
    QFETCH(QString, view);
    QFETCH(bool, newer);
    publish(list, "<p>Timer <b>fixed</b>.</p>", listStatus, notesStatus);
    TklbCoreHelpUpdate form;
    QCOMPARE(viewText(&form), QStringLiteral("To begin,\nPlease click \"Check for Updates\" command button."));
    QVERIFY(!button(&form, "btnUpdate")->isEnabled());
    form.btnCheckClick();
    // btnCheckClick returns while the requests are still under way. No event has been processed
    // since, so the running state and the wait cursor can be checked here without a race.
    QVERIFY(form.isChecking());
    QCOMPARE(form.cursor().shape(), Qt::WaitCursor);
    // QTRY_VERIFY keeps the event loop turning while it polls, which lets both the form and the
    // server in this same thread do their work.
    QTRY_VERIFY(!form.isChecking());
    QCOMPARE(viewText(&form), view);
    QCOMPARE(button(&form, "btnUpdate")->isEnabled(), newer);
    QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);
    // A failed list request asks for no notes.
    QCOMPARE(m_server->count("/updates/qmzprogdata.txt"), listStatus == 200 && list.size() <= TUpdateDownload::kMaxBody);
}

void tst_updateChecks::onlineCheckOutcomes_data()
{
    QTest::addColumn<QByteArray>("list");
    QTest::addColumn<int>("listStatus");
    QTest::addColumn<int>("notesStatus");
    QTest::addColumn<QString>("view");
    QTest::addColumn<bool>("newer");
    QTest::newRow("newer minor") << QByteArray("exe=2.1.0.0\r\nprogram=1") << 200 << 200
                                 << "Timer fixed.\n- On-Line Check Complete" << true;
    QTest::newRow("newer build") << QByteArray("exe=2.0.30.5") << 200 << 200 << "- On-Line Check Complete" << true;
    QTest::newRow("same") << QByteArray("exe=2.0.30.0\r\nprogram=1") << 200 << 200
                          << "Timer fixed.\n- On-Line Check Complete" << false;
    QTest::newRow("older") << QByteArray("exe=1.9.99.0") << 200 << 200 << "- On-Line Check Complete" << false;
    QTest::newRow("list not found") << QByteArray() << 404 << 200 << "Download is incomplete. Please try again. (404)\n" << false;
    // Missing notes do not end this check. The result is still judged from the list and btnUpdate
    // is enabled, whereas the other form stops with its failure line (2).
    QTest::newRow("notes not found, check goes on") << QByteArray("exe=3.0.0.0\r\nprogram=1") << 200 << 404
                                                    << "- On-Line Check Complete" << true;
    QTest::newRow("empty list") << QByteArray() << 200 << 200 << "Error: Update List not found\nUpdate Complete" << false;
    QTest::newRow("no exe is no release") << QByteArray("program=1") << 200 << 200
                                          << "Error: Update List could not be read\nUpdate Complete" << false;
    // The notes body is not a column; onlineCheckOutcomes recognises this row by its tag and sends
    // a megabyte instead. Renaming the row without changing the test there would quietly send the
    // ordinary notes.
    QTest::newRow("huge notes") << QByteArray("exe=2.0.31.0\r\nprogram=1") << 200 << 200
                                << "- On-Line Check Complete" << true;
}

void tst_updateChecks::onlineCheckOutcomes()
{
    QFETCH(QByteArray, list);
    QFETCH(int, listStatus);
    QFETCH(int, notesStatus);
    QFETCH(QString, view);
    QFETCH(bool, newer);
    // currentDataTag returns a plain char pointer, so one side is made a QByteArray to compare the
    // text and not the addresses. 1 << 20 is 1,048,576 bytes, well over the 64 KB limit.
    publish(list, QTest::currentDataTag() == QByteArray("huge notes") ? QByteArray(1 << 20, 'n')
                                                                      : QByteArray("<p>Timer <b>fixed</b>.</p>"),
            listStatus, notesStatus);
    Tmn0620 form;
    // The spy must exist before RunCheck, and wait must start before the signal arrives: it looks
    // only for a new emission and would time out on one already recorded.
    QSignalSpy finished(&form, &Tmn0620::checkFinished);
    form.RunCheck(false);
    QVERIFY(finished.wait(5000));
    QCOMPARE(viewText(&form), view);
    QCOMPARE(form.foundNewer(), newer);
    QCOMPARE(button(&form, "btnUpdate")->isEnabled(), newer);
}

// Needs the openssl command on the path. First a client that knows the certificate fetches the
// list, then the form tries the same address, so a refusal can only come from the missing trust
// and not from a broken server.
void tst_updateChecks::untrustedCertificateIsRefused()
{
    QTemporaryDir dir;
    QProcess openssl;
    openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                              "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", dir.filePath("key.pem"), "-out",
                              dir.filePath("cert.pem")});
    QVERIFY2(openssl.waitForFinished(30000) && openssl.exitCode() == 0, "the openssl command makes the test certificate");
    QFile certFile(dir.filePath("cert.pem")), keyFile(dir.filePath("key.pem"));
    QVERIFY(certFile.open(QIODevice::ReadOnly) && keyFile.open(QIODevice::ReadOnly));

    LocalHttpsServer tls;
    tls.certificate = QSslCertificate(&certFile, QSsl::Pem);
    tls.key = QSslKey(&keyFile, QSsl::Rsa, QSsl::Pem);
    QVERIFY(!tls.certificate.isNull() && !tls.key.isNull());
    QVERIFY(tls.start());
    tls.answers["/updates/quillmark2.txt"] = {200, "exe=9.0.0.0\r\n", {}, false};

    // The server works for a client that trusts its certificate...
    QNetworkAccessManager trusting;
    QNetworkRequest request(QUrl(tls.base() + "/updates/quillmark2.txt"));
    QSslConfiguration config = request.sslConfiguration();
    // Replaces the whole list of authorities for this one request. A self-signed certificate is
    // its own authority, so listing it is enough, and the form's requests are not affected.
    config.setCaCertificates({tls.certificate});
    request.setSslConfiguration(config);
    QNetworkReply *reply = trusting.get(request);
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
    QCOMPARE(reply->readAll(), QByteArray("exe=9.0.0.0\r\n"));
    delete reply;
    QCOMPARE(tls.requests.size(), 1);

    // ...and the update check does not trust it.
    setSetting("Site", tls.base());
    TklbCoreHelpUpdate form;
    form.btnCheckClick();
    QTRY_VERIFY_WITH_TIMEOUT(!form.isChecking(), 15000);
    // Only the beginning is compared, because the detail after "SSL handshake failed" comes from
    // the TLS library.
    QVERIFY2(viewText(&form).startsWith(QStringLiteral("Download is incomplete. Please try again (1) - 0\nSSL handshake failed")),
             qPrintable(viewText(&form)));
    QCOMPARE(tls.requests.size(), 1);
    QVERIFY(!button(&form, "btnUpdate")->isEnabled());
}

// No network (here: nothing listens on the port): the failure line is followed by the reason.
void tst_updateChecks::noAnswerSaysWhy()
{
    // The system picks a free port, which is released again so that a connection to it is refused
    // at once. The number has to be read before close, after which serverPort returns 0.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    setSetting("Site", QStringLiteral("http://127.0.0.1:%1").arg(port));

    TklbCoreHelpUpdate form;
    form.btnCheckClick();
    QTRY_VERIFY(!form.isChecking());
    QCOMPARE(viewText(&form), QStringLiteral("Download is incomplete. Please try again (1) - 0\nConnection refused\n"));

    Tmn0620 online;
    QSignalSpy finished(&online, &Tmn0620::checkFinished);
    online.RunCheck(false);
    QVERIFY(finished.wait(5000));
    QCOMPARE(viewText(&online), QStringLiteral("Download is incomplete. Please try again. (0)\nConnection refused\n"));
}

// Both forms share one list file. The first part checks that a good answer is stored byte for
// byte, line ends included, and that no other file is left beside it.
void tst_updateChecks::versionListFile()
{
    const QString path = TUpdateForm::VersionListPath();
    QVERIFY(path.startsWith(ProductAppDataFolder()));
    // A read-only copy of an older list is replaced.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("exe=1.0.0.0\r\n");
    old.close();
    // Without write permission the file cannot simply be opened and overwritten, so the check has
    // to put a new file in its place.
    QFile::setPermissions(path, QFile::ReadOwner);

    const QByteArray body("exe=2.0.31.0\r\nprogram=1\r\n");
    publish(body);
    {
        TklbCoreHelpUpdate form;
        form.btnCheckClick();
        QTRY_VERIFY(!form.isChecking());
    }
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), body);
    saved.close();
    QCOMPARE(QDir(ProductAppDataFolder()).entryList(QDir::Files), QStringList{"update-qmz.inf"});

    // A failed request leaves an empty list behind.
    m_server->answers["/updates/quillmark2.txt"] = {500, "oops", {}, false};
    Tmn0620 online;
    QSignalSpy finished(&online, &Tmn0620::checkFinished);
    online.RunCheck(false);
    QVERIFY(finished.wait(5000));
    // The size must be 0, which means that neither the server's "oops" nor the list saved by the
    // check before remains to be read as a release.
    QCOMPARE(QFileInfo(path).size(), 0);
    QCOMPARE(viewText(&online), QStringLiteral("Download is incomplete. Please try again. (500)\n"));
}

void tst_updateChecks::missingListFileLines()
{
    // A folder where the list should go: it cannot be written, and the forms say so.
    QVERIFY(QDir().mkpath(TUpdateForm::VersionListPath()));
    publish("exe=2.0.31.0");
    // The space at the end belongs to the expected text; the comparisons below are exact and would
    // fail without it.
    const QString download = "http://127.0.0.1:" + QString::number(m_server->serverPort()) + "/download.htm ";

    TklbCoreHelpUpdate form;
    form.btnCheckClick();
    QTRY_VERIFY(!form.isChecking());
    QCOMPARE(viewText(&form), "Download is incomplete (3). Please try again.\nIf this persists, please download from " + download);

    Tmn0620 online;
    QSignalSpy finished(&online, &Tmn0620::checkFinished);
    online.RunCheck(false);
    QVERIFY(finished.wait(5000));
    QCOMPARE(viewText(&online), "Download is incomplete. Please try again.\nIf this persists, please download from " + download);
}

// Both refusals happen inside the call itself, before any request is made, so the text is compared
// right away without turning the event loop.
void tst_updateChecks::offlineAndNoFolder()
{
    publish("exe=2.0.31.0");
    TUpdateDownload::setConnectionProbe([] { return false; });
    TklbCoreHelpUpdate form;
    form.btnCheckClick();
    const QString offline = "You are not connected to the Internet.Please connect to the Internet to check for updates\n";
    QCOMPARE(viewText(&form), offline);
    Tmn0620 online;
    button(&online, "btnCheck")->click();
    QCOMPARE(viewText(&online), offline);
    QCOMPARE(m_server->requests.size(), 0);

    // The product folder cannot be made: a file stands in its way.
    TUpdateDownload::setConnectionProbe([] { return true; });
    // The folder made by init has to go first, because a plain file cannot take the name of an
    // existing folder.
    QDir(ProductAppDataFolder()).removeRecursively();
    QFile blocker(m_home->configHome() + "/Quillmark");
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    form.btnCheckClick();
    QCOMPARE(viewText(&form), "Update checker failed.\nPlease visit our Website for update information\n"
                                  + m_server->base() + "/vbulletin/forumdisplay.php?f=21");
    QVERIFY(!form.isChecking());
    QSignalSpy finished(&online, &Tmn0620::checkFinished);
    online.RunCheck(false);
    // checkFinished has already been emitted when RunCheck returns, so the spy's count is read
    // directly. A wait here would look for a second signal and time out.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(viewText(&online), "Update checker failed.\nPlease visit our Website for update information\n"
                                    + ExpandProductText("%WEBSITEDL%"));
    QCOMPARE(m_server->requests.size(), 0);
}

// A null update means the key is not written at all, which tests the default. The column asks
// tells whether the list is requested, and dateAfter is the saved date in month/day/year form.
// With today at 03/29/2026, only a saved "03/29/2026" holds the check back; an empty or unreadable
// date does not.
void tst_updateChecks::startupCheck_data()
{
    QTest::addColumn<QString>("update");
    QTest::addColumn<QString>("date");
    QTest::addColumn<int>("listStatus");
    QTest::addColumn<bool>("asks");
    QTest::addColumn<QString>("dateAfter");
    QTest::newRow("switched on by default") << QString() << "" << 200 << true << "03/29/2026";
    QTest::newRow("switched off") << "0" << "" << 200 << false << "";
    QTest::newRow("already checked today") << "1" << "03/29/2026" << 200 << false << "03/29/2026";
    QTest::newRow("checked yesterday, nothing new") << "1" << "03/28/2026" << 200 << true << "03/29/2026";
    QTest::newRow("unreadable date") << "1" << "yesterday" << 200 << true << "03/29/2026";
    QTest::newRow("failed check counts as done") << "1" << "" << 404 << true << "03/29/2026";
}

void tst_updateChecks::startupCheck()
{
    QFETCH(QString, update);
    QFETCH(QString, date);
    QFETCH(int, listStatus);
    QFETCH(bool, asks);
    QFETCH(QString, dateAfter);
    if (!update.isNull())
        setSetting("Update", update);
    setSetting("Date", date);
    publish("exe=2.0.30.0\r\nprogram=1", "<p>notes</p>", listStatus);

    QVERIFY(CheckForUpdatesOnline(true));
    // A check that runs can be awaited by its saved date. One that must not run gives no sign to
    // wait for, so the test allows it 300 ms in which a wrong request could show up.
    if (asks)
        QTRY_COMPARE(setting("Date"), dateAfter);
    else
        QTest::qWait(300);
    QCOMPARE(m_server->count("/updates/quillmark2.txt"), asks ? 1 : 0);
    QCOMPARE(setting("Date"), dateAfter);
    // Carries out deletions still pending from deleteLater, so that a form already on its way out
    // is not counted as left open.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<Tmn0620 *>(w));
    QVERIFY(m_boxes->count() == 0);
}

void tst_updateChecks::startupShowsNewRelease()
{
    setSetting("Date", "03/28/2026");
    publish("exe=2.1.0.0\r\nprogram=1\r\n",
            "<h3>Quillmark 2.1</h3><ul><li>Faster lists with a million periods</li>"
            "<li>Reports in <a href=\"https://www.brix.example/news\">more formats</a></li></ul>");
    CheckForUpdatesOnline(true);
    Tmn0620 *form = nullptr;
    // The form is created inside CheckForUpdatesOnline, so the test has to find it among the
    // top-level windows. The macro evaluates the lambda anew on each poll until a visible one
    // turns up.
    QTRY_VERIFY([&] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<Tmn0620 *>(w); f && f->isVisible())
                form = f;
        return form != nullptr;
    }());
    QVERIFY(form->isModal());
    QCOMPARE(form->windowTitle(), QStringLiteral("On-Line Check"));
    // The heading and the list items become lines of their own, and a link keeps only its text,
    // not its address.
    QCOMPARE(viewText(form), QStringLiteral("Quillmark 2.1\nFaster lists with a million periods\nReports in more formats\n"
                                            "- On-Line Check Complete"));
    QVERIFY(button(form, "btnUpdate")->isEnabled());
    QCOMPARE(form->focusWidget(), button(form, "btnClose"));
    // A newer release keeps the day open, so the next start asks again.
    QCOMPARE(setting("Date"), QStringLiteral("03/28/2026"));
    screenshot(form, "update-online-check");

    // Its own check is an ordinary one now: nothing newer keeps the form open.
    publish("exe=2.0.30.0");
    // Made after the first check has ended, so the signal it waits for can only come from the
    // click on btnCheck.
    QSignalSpy finished(form, &Tmn0620::checkFinished);
    button(form, "btnCheck")->click();
    QVERIFY(finished.wait(5000));
    QVERIFY(form->isVisible());
    QCOMPARE(viewText(form), QStringLiteral("- On-Line Check Complete"));
    QCOMPARE(setting("Date"), QStringLiteral("03/28/2026"));

    // QPointer turns null when its object is deleted, which shows that closing this form also
    // destroys it. It is polled because the deletion may come only after the click has returned.
    QPointer<Tmn0620> gone(form);
    button(form, "btnClose")->click();
    QTRY_VERIFY(gone.isNull());
}

// The quiet check shows nothing for a date it could not keep: the log says why, the file stays.
void tst_updateChecks::startupCheckDateNotKept()
{
    publish("exe=2.0.30.0\r\nprogram=1", "<p>notes</p>");
    // Written as another program would, with a folder where the save keeps such a file as ".bak".
    const QByteArray text = "[Update]\nSite=" + m_server->base().toUtf8() + "\nDate=03/28/2026\n";
    {
        // Truncating drops the Site that init saved, which is why the text carries its own Site
        // line; without it the check would not ask the local server.
        QFile f(SettingsIniPath());
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(f.write(text), qint64(text.size()));
    }
    // The folder inside ".bak" keeps it from being empty, so it can be neither removed nor
    // replaced as a plain file could, and every save fails.
    QVERIFY(QDir().mkpath(SettingsIniPath() + ".bak/kept"));
    IniFile probe(SettingsIniPath());
    QVERIFY(!probe.save());
    // The reason is taken from the probe's own failed save, so the expected text fits the system
    // it runs on. ignoreMessage must come before the check, and the test fails if the warning
    // never appears.
    QTest::ignoreMessage(QtWarningMsg, qPrintable(SettingsIniPath() + " cannot be written; the check's date was not kept: "
                                                  + probe.errorString()));

    QVERIFY(CheckForUpdatesOnline(true));
    // The date never changes here, so the test cannot wait for it as startupCheck does. It waits
    // for the request and then for the form to disappear.
    QTRY_COMPARE(m_server->count("/updates/quillmark2.txt"), 1);
    QTRY_VERIFY([] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<Tmn0620 *>(w))
                return false;
        return true;
    }());
    QCOMPARE(m_boxes->count(), 0);
    QFile f(SettingsIniPath());
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), text);
}

void tst_updateChecks::keysWhileChecking()
{
    // The flag keeps the server silent, so the check stays open for as long as the test presses
    // keys.
    m_server->answers["/updates/quillmark2.txt"] = {200, {}, {}, true};
    TklbCoreHelpUpdate form;
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.btnCheckClick();
    QVERIFY(form.isChecking());
    form.btnCheckClick();   // a second start does nothing
    QTest::keyClick(&form, Qt::Key_Escape);
    QTest::keyClick(&form, Qt::Key_W, Qt::ControlModifier);
    QVERIFY(form.isVisible());
    // Counted only after the loop has run, so a request from the second btnCheckClick would have
    // had time to arrive.
    QTRY_COMPARE(m_server->requests.size(), 1);
    // Close ends the check rather than wait for it.
    button(&form, "btnClose")->click();
    // Checked without polling: Close has to cancel the check and restore the cursor before the
    // click returns.
    QVERIFY(!form.isVisible());
    QVERIFY(!form.isChecking());
    QCOMPARE(form.cursor().shape(), Qt::ArrowCursor);

    // A silent server ends in the failure line once the deadline has passed.
    TUpdateDownload::setTimeoutMs(500);
    Tmn0620 online;
    QSignalSpy finished(&online, &Tmn0620::checkFinished);
    online.RunCheck(false);
    QVERIFY(finished.wait(5000));
    QCOMPARE(viewText(&online),
             QStringLiteral("Download is incomplete. Please try again. (0)\nThe server did not answer in time.\n"));

    // Without a check, Esc and Ctrl+W close.
    online.show();
    QVERIFY(QTest::qWaitForWindowExposed(&online));
    QTest::keyClick(&online, Qt::Key_W, Qt::ControlModifier);
    QVERIFY(!online.isVisible());
}

void tst_updateChecks::buttonsOpenOnlyPages()
{
    // A redirect is an answer of its own: not followed.
    m_server->answers["/updates/quillmark2.txt"] = {302, {}, "Location: /elsewhere\r\n", false};
    m_server->answers["/elsewhere"] = {200, "exe=9.0.0.0", {}, false};
    TklbCoreHelpUpdate form;
    form.btnCheckClick();
    QTRY_VERIFY(!form.isChecking());
    QCOMPARE(viewText(&form), QStringLiteral("Download is incomplete. Please try again (1) - 302\n"));
    QCOMPARE(m_server->requests.size(), 1);

    button(&form, "btnView")->click();
    QCOMPARE(m_opened, QList<QUrl>{QUrl(ExpandProductText("%WEBFAQ%"))});

    publish("exe=2.0.31.0");
    // Shown first, so that the form being hidden after btnUpdate is a real change and not just how
    // it started.
    form.show();
    form.btnCheckClick();
    QTRY_VERIFY(!form.isChecking());
    screenshot(&form, "update-auto-update");
    m_opened.clear();
    button(&form, "btnUpdate")->click();
    // Nothing is downloaded or run: the browser gets the download page, and the program goes on.
    QCOMPARE(m_opened, QList<QUrl>{QUrl(m_server->base() + "/download.htm")});
    QCOMPARE(m_server->count("/download.htm"), 0);
    QVERIFY(!form.isVisible());
    QCOMPARE(m_boxes->count(), 0);

    Tmn0620 online;
    m_opened.clear();
    button(&online, "btnView")->click();
    QCOMPARE(m_opened, QList<QUrl>{QUrl(m_server->base() + "/?src=QMZ")});
}

// The keys go to the window and not to a button, so the focus decides which button is pressed, as
// with a real keyboard. That needs an active window, hence the wait. The main Enter key and the
// keypad's have different key codes, and each is used once.
void tst_updateChecks::enterPressesTheFocusedButton()
{
    // View Changes, then Close, each by Enter as it holds the focus.
    TklbCoreHelpUpdate form;
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    button(&form, "btnView")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.windowHandle(), Qt::Key_Return);
    QCOMPARE(m_opened, QList<QUrl>{QUrl(ExpandProductText("%WEBFAQ%"))});
    QVERIFY(form.isVisible());
    QCOMPARE(m_server->requests.size(), 0);   // Check was not pressed
    button(&form, "btnClose")->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form.windowHandle(), Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(!form.isVisible());
}

void tst_updateChecks::linkNeedsCtrlClick()
{
    TUpdateNotesView view;
    view.resize(400, 200);
    view.insertNotes("<p><a href=\"https://www.brix.example/news\">news</a> "
                     "<a href=\"file:///etc/passwd\">local</a></p>");
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // Finds the word in the displayed text and places the cursor one character into it, so the
    // click lands inside the link and not on its edge. The result is in viewport coordinates, as
    // mouseClick needs them.
    auto pointAt = [&view](const QString &word) {
        QTextCursor c = view.document()->find(word);
        c.setPosition(c.selectionStart() + 1);
        return view.cursorRect(c).center();
    };
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, pointAt("news"));
    QVERIFY(m_opened.isEmpty());
    // Ctrl is held this time, so it is the file address that keeps this link shut. The web link
    // comes last and shows that a Ctrl+click at a computed point does reach a link.
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, pointAt("local"));
    QVERIFY(m_opened.isEmpty());
    QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::ControlModifier, pointAt("news"));
    QCOMPARE(m_opened, QList<QUrl>{QUrl("https://www.brix.example/news")});
}

QTEST_MAIN(tst_updateChecks)
#include "tst_updateChecks.moc"
