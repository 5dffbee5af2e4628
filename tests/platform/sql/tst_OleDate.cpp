#include "platform/sql/Currency.h"
#include "platform/sql/OleDate.h"

#include <QtTest>
#include <cmath>

class tst_OleDate : public QObject
{
    Q_OBJECT
private slots:
    void knownValues_data();
    void knownValues();
    void roundsToWholeMilliseconds();
    void invalidValues();
    void currencyBoundary_data();
    void currencyBoundary();
};

static QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
}

void tst_OleDate::knownValues_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<double>("ole");
    QTest::newRow("epoch") << local(1899, 12, 30) << 0.0;
    QTest::newRow("epoch 06:00") << local(1899, 12, 30, 6) << 0.25;
    QTest::newRow("1900-01-01") << local(1900, 1, 1) << 2.0;
    QTest::newRow("2000-01-01") << local(2000, 1, 1) << 36526.0;
    QTest::newRow("2026-11-02 18:00") << local(2026, 11, 2, 18) << 46328.75;
    // Before the epoch the fraction still counts the time of day forwards.
    QTest::newRow("1899-12-29 06:00") << local(1899, 12, 29, 6) << -1.25;
    QTest::newRow("1899-12-28 18:00") << local(1899, 12, 28, 18) << -2.75;
}

void tst_OleDate::knownValues()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(double, ole);
    QCOMPARE(toOleDate(dateTime), ole);
    QCOMPARE(fromOleDate(ole), dateTime);
}

void tst_OleDate::roundsToWholeMilliseconds()
{
    const QDateTime t = local(2026, 11, 2, 13, 45, 30, 123);
    QCOMPARE(fromOleDate(toOleDate(t)), t);
    // Just under midnight rounds up into the next day instead of giving an invalid time.
    QCOMPARE(fromOleDate(46328.0 - 1e-10), local(2026, 11, 2));
    QCOMPARE(fromOleDate(46328.0 + 0.4 / 86400000.0), local(2026, 11, 2));
    QCOMPARE(fromOleDate(-1.0 - (1.0 - 1e-10)), local(1899, 12, 30));
}

void tst_OleDate::invalidValues()
{
    QVERIFY(!fromOleDate(std::nan("")).isValid());
    QVERIFY(!fromOleDate(INFINITY).isValid());
    QVERIFY(!fromOleDate(1e300).isValid());
}

void tst_OleDate::currencyBoundary_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("units");
    QTest::newRow("rate") << 50.0 << qint64(500000);
    QTest::newRow("four decimals") << 1.2345 << qint64(12345);
    QTest::newRow("binary noise") << 0.1 + 0.2 << qint64(3000);
    QTest::newRow("negative half") << -0.00005 << qint64(-1);
    QTest::newRow("large") << 92233720368.5477 << qint64(922337203685477);
}

void tst_OleDate::currencyBoundary()
{
    QFETCH(double, value);
    QFETCH(qint64, units);
    const Currency c = Currency::fromDouble(value);
    QCOMPARE(c.units(), units);
    QCOMPARE(Currency::fromDouble(c.toDouble()), c);
    QCOMPARE((c + c - c), c);
    QVERIFY(-c < c || units <= 0);
}

QTEST_GUILESS_MAIN(tst_OleDate)
#include "tst_OleDate.moc"
