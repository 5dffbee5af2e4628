#include "common/klaMutex.h"
#include "platform/desktop/InstanceChannel.h"
#include "tests/support/TempHome.h"
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>
#include <future>

// The running main window's side, driven by real second-start messages sent from another thread.
class TestKlaMutex : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_home = std::make_unique<TempHomeFixture>(); }
    void cleanup() { m_home.reset(); }
    void firstInstanceHoldsTheMutexForItsRun();
    void bothMessagesReachAVisibleOrHiddenWindow_data();
    void bothMessagesReachAVisibleOrHiddenWindow();
    void minimisedWindowIsOnlyRestored();
    void openDialogSwallowsTheFirstMessage();
    void exitRequest();
    void noRunningWindowSendsNothing();

private:
    template <typename F> void runBeside(F f)
    {
        auto done = std::async(std::launch::async, f);
        while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            QCoreApplication::processEvents();
        done.get();
    }
    std::unique_ptr<TempHomeFixture> m_home;
};

void TestKlaMutex::firstInstanceHoldsTheMutexForItsRun()
{
    CreateInstanceMutex("FLLT9");
    QVERIFY(IsFirstInstance());
    QVERIFY(bFirstInstance);
    ReleaseInstanceMutex();
    CreateInstanceMutex("FLLT9");   // free again once released
    QVERIFY(IsFirstInstance());
    ReleaseInstanceMutex();
}

void TestKlaMutex::bothMessagesReachAVisibleOrHiddenWindow_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("shown") << true;
    QTest::newRow("hidden in the tray") << false;
}

void TestKlaMutex::bothMessagesReachAVisibleOrHiddenWindow()
{
    QFETCH(bool, shown);
    QWidget main;
    if (shown)
        main.show();
    TInstanceReceiver receiver(&main, "TQMMain");
    QVERIFY(receiver.isListening());
    QStringList got;
    connect(&receiver, &TInstanceReceiver::copyDataReceived, this, [&](const QString &t) { got << t; });
    runBeside([] { ActivateRunningInstance("TQMMain", {"qmz", "/tmp/My", "Data.qmz"}); });
    QCOMPARE(got, QStringList{"/tmp/My"});
    QCOMPARE(main.isVisible(), shown);   // the messages never show the window
}

void TestKlaMutex::minimisedWindowIsOnlyRestored()
{
    QWidget main;
    main.showMinimized();
    QVERIFY(main.isMinimized());
    TInstanceReceiver receiver(&main, "TQMMain");
    QStringList got;
    connect(&receiver, &TInstanceReceiver::copyDataReceived, this, [&](const QString &t) { got << t; });
    runBeside([] { ActivateRunningInstance("TQMMain", {"qmz", "/tmp/x.qmz"}); });
    QVERIFY(got.isEmpty());
    QVERIFY(!main.isMinimized());
    runBeside([] { sendInstanceMessage("TQMMain", InstanceProtocol::AllParameters, "/tmp/x.qmz"); });
    QCOMPARE(got, QStringList{"/tmp/x.qmz"});   // the joined parameters still arrive
}

void TestKlaMutex::openDialogSwallowsTheFirstMessage()
{
    QWidget main;
    main.show();
    TInstanceReceiver receiver(&main, "TQMMain");
    QStringList got;
    connect(&receiver, &TInstanceReceiver::copyDataReceived, this, [&](const QString &t) { got << t; });
    QDialog dlg(&main);
    QTimer::singleShot(0, this, [&] {
        runBeside([] { ActivateRunningInstance("TQMMain", {"qmz", "/tmp/x.qmz"}); });
        QVERIFY(got.isEmpty());
        runBeside([] { sendInstanceMessage("TQMMain", InstanceProtocol::AllParameters, "/tmp/x.qmz"); });
        dlg.reject();
    });
    dlg.exec();
    QCOMPARE(got, QStringList{"/tmp/x.qmz"});   // the main window still gets the joined text
}

void TestKlaMutex::exitRequest()
{
    QWidget main;
    TInstanceReceiver receiver(&main, "TQMMain");
    int closes = 0;
    connect(&receiver, &TInstanceReceiver::closeRequested, this, [&] { ++closes; });
    bool sent = false;
    runBeside([&] { sent = RequestRunningInstanceExit("TQMMain"); });
    QVERIFY(sent);
    QCOMPARE(closes, 1);
}

void TestKlaMutex::noRunningWindowSendsNothing()
{
    CreateInstanceMutex("FLLT9");   // the first instance is still starting: no window yet
    QVERIFY(!RequestRunningInstanceExit("TQMMain"));
    ActivateRunningInstance("TQMMain", {"qmz", "x"});   // returns at once, nothing to reach
    ReleaseInstanceMutex();
}

QTEST_MAIN(TestKlaMutex)
#include "tst_klaMutex.moc"
