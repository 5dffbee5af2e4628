#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "app/qmbMainFile.h"
#include "app/qmbMainRecording.h"
#include "app/qmbMainTray.h"
#include "app/data/QmRecorder.h"
#include "common/ProductFolders.h"
#include "app/qmbMain.h"
#include "app/qmbMainListViews.h"
#include "common/klaCoreMsgDX.h"
#include "common/klaMutex.h"
#include "platform/desktop/InstanceChannel.h"
#include "platform/ini/IniFile.h"
#include "platform/widgets/Ribbon.h"
#include "tests/support/DataFileFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestStartFiles.h"

// A second start's messages that arrive while the main window is in the middle of something: the
// real window offscreen, its instance channel, and boxes "up" in a loop of their own.
class tst_mainReentry : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void openDuringUpgradeBoxWaitsForTheBox();
    void firstParameterDuringABoxIsIgnored();
    void secondStartWithAFileThatCannotBeOpened();
    void exitDuringABoxClosesItAndEnds();
    void exitDuringAModalDialogClosesItAndEnds();

private:
    QString makeFile(const QString &name);
    // A file older than the version table: opening it upgrades it and shows the upgrade box.
    QString makeOldFile(const QString &name);
    TQMMain *window();
    // Sends one message from another thread, as a second start does, and returns at once.
    void sendLater(InstanceProtocol::Kind kind, const QString &text);
    // Sends message 1, then message 2, with the same text from one other thread, as a second
    // start with one parameter does.
    void sendPairLater(const QString &text);
    // Plays a box's modal loop: runs events until done() or 5 s.
    static void spinUntil(const std::function<bool()> &done);

    TempHomeFixture *m_home = nullptr;
    QTemporaryDir *m_dir = nullptr;
    FakeClockGuard *m_clock = nullptr;
    ScriptedMessageBoxPresenter *m_boxes = nullptr;
    TQMMain *m_window = nullptr;
    TInstanceReceiver *m_receiver = nullptr;
    QList<QThread *> m_senders;
    QAtomicInt m_acked;
};

const QString kChannel = QStringLiteral("TQMMainReentry");

void tst_mainReentry::init()
{
    m_home = new TempHomeFixture;
    EnsureProductFolders();
    m_dir = new QTemporaryDir;
    m_clock = new FakeClockGuard(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
    m_boxes = new ScriptedMessageBoxPresenter;
    m_acked = 0;
}

void tst_mainReentry::cleanup()
{
    for (QThread *t : std::as_const(m_senders)) {
        t->wait(15000);
        delete t;
    }
    m_senders.clear();
    delete m_window;   // the receiver is its child
    m_window = nullptr;
    m_receiver = nullptr;
    SetMessageBoxesClosing(false);
    delete m_boxes;
    delete m_clock;
    delete m_dir;
    delete m_home;
}

QString tst_mainReentry::makeFile(const QString &name)
{
    const QString path = m_dir->filePath(name);
    CopyEmptyDataFile(path);
    ExecOnDataFile(path, "insert into dbQmProjects (iCode, sProjectName, bHide, bPayable, bPaidup, iCodeA) "
                         "values (1, 'Alpha', 0, 1, 1, 0)");
    ExecOnDataFile(path, "insert into dbQmTasks (iCode, iLinkToProjectCode, sTaskName, bHide, bPayable, bPaidup) "
                         "values (11, 1, 'Build', 0, 1, 0)");
    ExecOnDataFile(path, "insert into dbQmCompany (iCode, sCompanyName, iProjectID, iTaskID) values (0, 'Us', 1, 11)");
    return path;
}

QString tst_mainReentry::makeOldFile(const QString &name)
{
    const QString path = makeFile(name);
    for (const char *sql : {"DROP TABLE dbVer", "DROP TABLE dbQmCategory", "DELETE FROM dbQmPriorities",
                            "DROP INDEX ixPeriodsTask", "DROP INDEX ixPeriodsOpen"})
        ExecOnDataFile(path, sql);
    return path;
}

TQMMain *tst_mainReentry::window()
{
    SwitchOffWelcomeDialog();
    m_window = new TQMMain;
    m_window->setCommandLinePath(QString());
    // Wired as the program block wires it.
    m_receiver = new TInstanceReceiver(m_window, kChannel);
    connect(m_receiver, &TInstanceReceiver::copyDataReceived, m_window, &TQMMain::WMCOPY);
    connect(m_receiver, &TInstanceReceiver::closeRequested, m_window, &TQMMain::WMCLOSE);
    if (!m_receiver->isListening())
        qFatal("the instance channel does not listen");
    m_window->show();
    QSignalSpy started(m_window, &TQMMain::deferredStartDone);
    started.wait(2000);
    return m_window;
}

void tst_mainReentry::sendLater(InstanceProtocol::Kind kind, const QString &text)
{
    QThread *t = QThread::create([this, kind, text] {
        if (sendInstanceMessage(kChannel, kind, text))
            m_acked.ref();
    });
    m_senders << t;
    t->start();
}

void tst_mainReentry::sendPairLater(const QString &text)
{
    QThread *t = QThread::create([this, text] {
        for (const auto kind : {InstanceProtocol::FirstParameter, InstanceProtocol::AllParameters})
            if (sendInstanceMessage(kChannel, kind, text))
                m_acked.ref();
    });
    m_senders << t;
    t->start();
}

void tst_mainReentry::spinUntil(const std::function<bool()> &done)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
}

void tst_mainReentry::openDuringUpgradeBoxWaitsForTheBox()
{
    const QString old = makeOldFile("v3.qmz");
    const QString other = makeFile("other.qmz");
    TQMMain *w = window();
    // While the upgrade box of v3.qmz is up, a second start asks for other.qmz: the second start is
    // answered, but nothing opens under the box.
    bool sent = false;
    QString openWhileBoxUp;
    m_boxes->setWhileShowing([&](const MessageBoxRequest &box) {
        if (sent || box.title != "Database upgraded to latest verison")
            return;
        sent = true;
        sendLater(InstanceProtocol::AllParameters, other);
        spinUntil([&] { return m_acked.loadRelaxed() == 1; });
        openWhileBoxUp = w->conn().connection().path();
    });
    w->files().OpenDatabase(old);
    QVERIFY(sent);
    QCOMPARE(m_acked.loadRelaxed(), 1);
    QVERIFY2(openWhileBoxUp.isEmpty() || openWhileBoxUp == old, qPrintable(openWhileBoxUp));
    QCOMPARE(ValueOnDataFile(old, "SELECT iVersion FROM dbVer").toInt(), 7);

    // Back in the main loop the queued open runs; everything then names the file on screen.
    QTRY_COMPARE(w->conn().connection().path(), other);
    QCOMPARE(w->conn().databasePath(), other);
    QCOMPARE(IniFile(SettingsIniPath()).readString("Database", "LastPath"), other);
    QVERIFY(w->windowTitle().startsWith("other.qmz - "));
    QCOMPARE(w->lists().currentProjectName(), QString("Alpha"));

    // File > Close stores the selection in the file on screen, not in v3.qmz.
    ExecOnDataFile(old, "update dbQmCompany set iProjectID = 0, iTaskID = 0");
    ExecOnDataFile(other, "update dbQmCompany set iProjectID = 0, iTaskID = 0");
    w->files().mnuFileCloseClick();
    QCOMPARE(ValueOnDataFile(other, "select iTaskID from dbQmCompany").toInt(), 11);
    QCOMPARE(ValueOnDataFile(old, "select iTaskID from dbQmCompany").toInt(), 0);
}

void tst_mainReentry::firstParameterDuringABoxIsIgnored()
{
    // Message 1 goes to the last active popup: a box that is up takes it and has no use for it.
    const QString old = makeOldFile("v3.qmz");
    const QString other = makeFile("other.qmz");
    TQMMain *w = window();
    bool sent = false;
    m_boxes->setWhileShowing([&](const MessageBoxRequest &) {
        if (sent)
            return;
        sent = true;
        sendLater(InstanceProtocol::FirstParameter, other);
        spinUntil([&] { return m_acked.loadRelaxed() == 1; });
    });
    QStringList opened;
    connect(&w->conn(), &QmDatabase::connected, w, [&] { opened << w->conn().databasePath(); });
    w->files().OpenDatabase(old);
    QCOMPARE(m_acked.loadRelaxed(), 1);
    QCOMPARE(w->conn().databasePath(), old);
    // A later start's file opens once the box is gone; had the first message been kept for later,
    // its file would have opened before this one.
    const QString third = makeFile("third.qmz");
    sendLater(InstanceProtocol::AllParameters, third);
    QTRY_COMPARE(w->conn().connection().path(), third);
    QCOMPARE(opened, QStringList({old, third}));
}

// month.qmz is open when a second start brings a damaged file: the open file stays open and
// untouched, the damaged one is tried once and explained once, and the panel shows once.
void tst_mainReentry::secondStartWithAFileThatCannotBeOpened()
{
    const QString month = makeFile("month.qmz");
    const QString bad = makeFile("bad.qmz");
    {
        QFile f(bad);
        QVERIFY(f.open(QIODevice::ReadWrite));
        for (qint64 at = 4096; at < f.size(); at += 4096) {
            f.seek(at);
            f.write(QByteArray(512, '\xA5'));
        }
    }
    int panels = 0;
    TMainTray::setTimePanelShower([&panels](const QPoint &, qint64) { ++panels; });
    const auto noShower = qScopeGuard([] { TMainTray::setTimePanelShower({}); });
    TQMMain *w = window();
    w->files().OpenDatabase(month);
    const QString caption = w->windowTitle();
    QVERIFY(caption.startsWith("month.qmz - "));
    const QByteArray before = ValueOnDataFile(month, "select group_concat(iCode) from dbQmTasks").toByteArray();
    m_boxes->clear();

    sendPairLater(bad);
    QTRY_COMPARE(m_acked.loadRelaxed(), 2);
    QTRY_COMPARE(panels, 1);
    // One more second start, with nothing to open: once its panel shows, both messages before it
    // were handled.
    sendLater(InstanceProtocol::AllParameters, "x");
    QTRY_COMPARE(panels, 2);

    QCOMPARE(m_boxes->count(), 1);
    QVERIFY2(m_boxes->last().text.contains("bad.qmz"), qPrintable(m_boxes->last().text));
    QVERIFY(w->conn().isConnected());
    QCOMPARE(w->conn().connection().path(), month);
    QCOMPARE(w->conn().databasePath(), month);
    QCOMPARE(w->windowTitle(), caption);
    QCOMPARE(w->lists().currentProjectName(), QString("Alpha"));
    QCOMPARE(ValueOnDataFile(month, "select group_concat(iCode) from dbQmTasks").toByteArray(), before);
}

void tst_mainReentry::exitDuringABoxClosesItAndEnds()
{
    const QString old = makeOldFile("v3.qmz");
    TQMMain *w = window();
    bool sent = false;
    bool closedUnderUs = false;
    int laterBoxes = 0;
    m_boxes->setWhileShowing([&](const MessageBoxRequest &) {
        if (sent) {
            ++laterBoxes;
            return;
        }
        sent = true;
        sendLater(InstanceProtocol::Exit, QString());
        // The box stays up until the program closes it.
        spinUntil([&] { return MessageBoxesClosing(); });
        closedUnderUs = MessageBoxesClosing();
    });
    w->files().OpenDatabase(old);
    QVERIFY(closedUnderUs);
    // The open finished first; then the shutdown order ran: file closed, window gone for good.
    QTRY_VERIFY(w->closed());
    QCOMPARE(w->closeMode(), TQMMain::CloseMode::Exit);
    QVERIFY(!w->conn().isConnected());
    QVERIFY(!w->isVisible());
    QCOMPARE(ValueOnDataFile(old, "SELECT iVersion FROM dbVer").toInt(), 7);
    // Nothing asked the user on the way out, and a late second start opens nothing.
    QCOMPARE(laterBoxes, 0);
    w->WMCOPY(old);
    QVERIFY(!w->conn().isConnected());
}

void tst_mainReentry::exitDuringAModalDialogClosesItAndEnds()
{
    const QString file = makeFile("record.qmz");
    TQMMain *w = window();
    w->files().OpenDatabase(file);
    w->lists().selectProject(1);
    w->lists().selectTask(11);
    w->recording().btnCStartClick();
    QVERIFY(w->recorder().isRecording());
    m_clock->advanceSecs(90);

    // Any modal window: here a dialog a command opened, waiting for the user.
    bool rejected = false;
    QTimer::singleShot(0, w, [this] { sendLater(InstanceProtocol::Exit, QString()); });
    QDialog dialog(w);
    connect(&dialog, &QDialog::rejected, [&] { rejected = true; });
    QTimer::singleShot(5000, &dialog, &QDialog::accept);   // would be too late
    QCOMPARE(dialog.exec(), int(QDialog::Rejected));
    QVERIFY(rejected);

    QTRY_VERIFY(w->closed());
    // Recording stopped with the program's clock and the file closed.
    QCOMPARE(ValueOnDataFile(file, "select count(*) from dbQmPeriods where dtEndTime is null").toInt(), 0);
    QVERIFY(!w->conn().isConnected());
}

QTEST_MAIN(tst_mainReentry)
#include "tst_mainReentry.moc"
