// The open-file limit raised at start: up to what a full batch of copies needs, never past the
// hard limit, never lowered.
#include "platform/desktop/OpenFileLimit.h"
#include "tests/support/KilledRuns.h"

#include <QTest>

#include <sys/resource.h>

class tst_OpenFileLimit : public QObject
{
    Q_OBJECT
private slots:
    void raisesTowardsTheHardLimit_data();
    void raisesTowardsTheHardLimit();
};

void tst_OpenFileLimit::raisesTowardsTheHardLimit_data()
{
    QTest::addColumn<qint64>("soft");
    QTest::addColumn<qint64>("hard");   // -1: left as it is
    QTest::addColumn<qint64>("expected");

    QTest::newRow("default soft limit") << qint64(1024) << qint64(-1) << OpenFileLimit::kWanted;
    QTest::newRow("low soft limit") << qint64(64) << qint64(-1) << OpenFileLimit::kWanted;
    QTest::newRow("hard limit below the wish") << qint64(64) << qint64(2000) << qint64(2000);
    QTest::newRow("hard limit reached already") << qint64(500) << qint64(500) << qint64(500);
    QTest::newRow("higher soft limit stays") << OpenFileLimit::kWanted + 100 << qint64(-1) << OpenFileLimit::kWanted + 100;
}

void tst_OpenFileLimit::raisesTowardsTheHardLimit()
{
    QFETCH(qint64, soft);
    QFETCH(qint64, hard);
    QFETCH(qint64, expected);
    rlimit now{};
    QVERIFY(::getrlimit(RLIMIT_NOFILE, &now) == 0);
    if (now.rlim_max != RLIM_INFINITY && now.rlim_max < rlim_t(std::max(soft, expected)))
        QSKIP("the hard open-file limit here is too low for this case");

    // In a child: a lowered hard limit cannot be raised again.
    const bool asExpected = RunChild([&] {
        rlimit set = now;
        set.rlim_cur = rlim_t(soft);
        if (hard >= 0)
            set.rlim_max = rlim_t(hard);
        if (::setrlimit(RLIMIT_NOFILE, &set) != 0)
            return false;
        rlimit after{};
        return OpenFileLimit::raise() == expected && ::getrlimit(RLIMIT_NOFILE, &after) == 0
               && after.rlim_cur == rlim_t(expected) && OpenFileLimit::current() == expected;
    }, -1);
    QVERIFY(asExpected);
}

QTEST_GUILESS_MAIN(tst_OpenFileLimit)
#include "tst_OpenFileLimit.moc"
