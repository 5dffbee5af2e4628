/*
 * Raises SIGTERM, SIGINT and SIGHUP in the test process itself, one per row, and expects the
 * watcher to report each as a single terminationRequested that carries the signal's number.
 */
#include "platform/desktop/TerminationSignals.h"
#include <QSignalSpy>
#include <QtTest>
#include <csignal>

class TestTerminationSignals : public QObject
{
    Q_OBJECT
private slots:
    void signalsArriveOnTheMainThread_data();
    void signalsArriveOnTheMainThread();
};

void TestTerminationSignals::signalsArriveOnTheMainThread_data()
{
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGTERM") << int(SIGTERM);
    QTest::newRow("SIGINT") << int(SIGINT);
    QTest::newRow("SIGHUP") << int(SIGHUP);
}

void TestTerminationSignals::signalsArriveOnTheMainThread()
{
    QFETCH(int, sig);
    TerminationSignals watcher;
    QSignalSpy spy(&watcher, &TerminationSignals::terminationRequested);
    QCOMPARE(::raise(sig), 0);   // would end the test program without the handler
    // The report may come through the event loop, so the count is polled while events are
    // processed.
    QTRY_COMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), sig);
}

QTEST_MAIN(TestTerminationSignals)
#include "tst_TerminationSignals.moc"
