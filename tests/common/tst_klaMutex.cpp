/*
 * Checks that one running program holds the instance lock and that a second start can reach it.
 * TInstanceReceiver listens on behalf of a main window and turns incoming messages into signals,
 * while the sending functions play the second start. A sender waits for its answer, which the
 * receiver gives from this thread's event loop, so sends run on another thread while this one
 * handles events. The lock tests use CreateInstanceMutex() and must release it, since the others
 * take the same name.
 */
#include "common/klaMutex.h"
#include "platform/desktop/InstanceChannel.h"
#include "tests/support/TempHome.h"
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QThread>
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
    void handlersRunOnceTheSocketIsAnswered_data();
    void handlersRunOnceTheSocketIsAnswered();
    void noRunningWindowSendsNothing();
    void waitingStartTakesTheLockOnceItIsFree();

private:
    // Runs f on its own thread and handles events here until it is done. Calling f directly would
    // block the loop that has to answer it.
    template <typename F> void runBeside(F f)
    {
        auto done = std::async(std::launch::async, f);
        while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
            QCoreApplication::processEvents();
        // Hands on an exception thrown by f, which would otherwise go unnoticed.
        done.get();
        QCoreApplication::processEvents();   // what the acknowledged messages queued
    }
    std::unique_ptr<TempHomeFixture> m_home;
};

void TestKlaMutex::firstInstanceHoldsTheMutexForItsRun()
{
    CreateInstanceMutex("FLLT9");
    QVERIFY(IsFirstInstance());
    // The global flag must agree with the function.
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
    // Entry 0 of the list is skipped and entry 1 arrives alone as "/tmp/My". The rest, "Data.qmz",
    // is not joined to it.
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
    // For a minimised window the activation is used up by restoring it, so the path is not passed
    // on.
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
    // Fires inside dlg.exec(), so the messages arrive while the modal dialog is open.
    QTimer::singleShot(0, this, [&] {
        runBeside([] { ActivateRunningInstance("TQMMain", {"qmz", "/tmp/x.qmz"}); });
        QVERIFY(got.isEmpty());
        runBeside([] { sendInstanceMessage("TQMMain", InstanceProtocol::AllParameters, "/tmp/x.qmz"); });
        // Lets exec() return. The list is compared only after that, which also shows that the
        // first message is not delivered late.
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
    // The flag is written on the other thread but read only after runBeside() has waited for it to
    // finish.
    runBeside([&] { sent = RequestRunningInstanceExit("TQMMain"); });
    QVERIFY(sent);
    QCOMPARE(closes, 1);
}

void TestKlaMutex::handlersRunOnceTheSocketIsAnswered_data()
{
    // The kind travels as an int and is turned back into the enum when it is sent.
    QTest::addColumn<int>("kind");
    QTest::newRow("first parameter") << int(InstanceProtocol::FirstParameter);
    QTest::newRow("all parameters") << int(InstanceProtocol::AllParameters);
    QTest::newRow("exit") << int(InstanceProtocol::Exit);
}

// A handler may run a box with its own loop (a file that fails to open) or end the program: it
// runs from the event loop, with the sender answered and the socket's handler long returned.
void TestKlaMutex::handlersRunOnceTheSocketIsAnswered()
{
    QFETCH(int, kind);
    QWidget main;
    TInstanceReceiver receiver(&main, "TQMMain");
    // Declared before the handler, which looks at it to see whether the sender has finished.
    std::future<bool> sent;
    int handled = 0;
    bool answeredFirst = false;
    const auto handler = [&] {
        ++handled;
        QElapsedTimer waited;
        waited.start();
        // Keeps handling events for at most 3 seconds, like a box with its own loop, so the answer
        // has a chance to go out if it is still pending.
        while (sent.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready && waited.elapsed() < 3000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        answeredFirst = sent.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
    };
    // Both signals lead to the same handler, so the count of 1 also shows that a message raises
    // just one of them.
    connect(&receiver, &TInstanceReceiver::copyDataReceived, this, handler);
    connect(&receiver, &TInstanceReceiver::closeRequested, this, handler);
    // The future is assigned before this thread handles events again, so the handler cannot find
    // it empty.
    sent = std::async(std::launch::async, [kind] {
        return sendInstanceMessage("TQMMain", InstanceProtocol::Kind(kind), "/tmp/x.qmz", 1500);
    });
    QTRY_COMPARE_WITH_TIMEOUT(handled, 1, 5000);
    QVERIFY(answeredFirst);
    // A ready future only shows that the send has ended. Its result tells whether it succeeded.
    QVERIFY(sent.get());
}

void TestKlaMutex::noRunningWindowSendsNothing()
{
    CreateInstanceMutex("FLLT9");   // the first instance is still starting: no window yet
    // Holding the lock is not enough to be reached: without a receiver the request reports false.
    QVERIFY(!RequestRunningInstanceExit("TQMMain"));
    ActivateRunningInstance("TQMMain", {"qmz", "x"});   // returns at once, nothing to reach
    ReleaseInstanceMutex();
}

void TestKlaMutex::waitingStartTakesTheLockOnceItIsFree()
{
    InstanceLock holder("FLLT9");   // a live holder that never listens
    QVERIFY(holder.tryAcquire());
    CreateInstanceMutex("FLLT9");
    QVERIFY(!IsFirstInstance());
    QElapsedTimer waited;
    waited.start();
    // Gives up after the 300 ms with the lock still held elsewhere, and must not return sooner.
    QVERIFY(!WaitForRunningInstance("TQMMain", 300));
    QVERIFY(waited.elapsed() >= 300);
    QVERIFY(!IsFirstInstance());

    // The release comes from another thread because the wait below blocks this one.
    auto release = std::async(std::launch::async, [&] {
        QThread::msleep(200);
        holder.release();
    });
    // False is returned here as well, although the lock was obtained. Callers have to ask
    // IsFirstInstance() to tell this from a wait that ran out.
    QVERIFY(!WaitForRunningInstance("TQMMain", 10000));
    release.get();
    QVERIFY(IsFirstInstance());
    // A fresh lock object must fail, which proves that the lock is really held and not just the
    // flag set.
    QVERIFY(!InstanceLock("FLLT9").tryAcquire());
    ReleaseInstanceMutex();
}

QTEST_MAIN(TestKlaMutex)
#include "tst_klaMutex.moc"
