/*
 * Checks that RoundToCents rounds amounts to whole cents, with halves going away from zero.
 */
#include "app/data/RoundToCents.h"

#include <QtTest>

class tst_RoundToCents : public QObject
{
    Q_OBJECT
private slots:
    void roundToCents_data();
    void roundToCents();
};

void tst_RoundToCents::roundToCents_data()
{
    // Units are ten-thousandths, so a cent is 100 units: 12350 is 123.5 cents and becomes 12400,
    // while 49 units is just under half a cent and becomes 0.
    QTest::addColumn<qint64>("units");
    QTest::addColumn<qint64>("rounded");
    QTest::newRow("1.2350") << qint64(12350) << qint64(12400);
    // Rounding halves upward would give -12300 here.
    QTest::newRow("-1.2350") << qint64(-12350) << qint64(-12400);
    QTest::newRow("1.2349") << qint64(12349) << qint64(12300);
    QTest::newRow("-1.2349") << qint64(-12349) << qint64(-12300);
    QTest::newRow("0.0050") << qint64(50) << qint64(100);
    QTest::newRow("-0.0050") << qint64(-50) << qint64(-100);
    QTest::newRow("0.0049") << qint64(49) << qint64(0);
    QTest::newRow("zero") << qint64(0) << qint64(0);
    QTest::newRow("whole cents stay") << qint64(123400) << qint64(123400);
}

void tst_RoundToCents::roundToCents()
{
    QFETCH(qint64, units);
    QFETCH(qint64, rounded);
    QCOMPARE(RoundToCents(Currency::fromUnits(units)).units(), rounded);
}

QTEST_MAIN(tst_RoundToCents)
#include "tst_RoundToCents.moc"
