/*
 * Checks the conversions between program values and their stored forms: date-times as OLE day
 * numbers, and money as whole ten-thousandths. Dates are compared by wall clock in both
 * directions, including hours that daylight saving skips or repeats. Money is checked for rounding
 * from doubles, for exact rate-by-time amounts and for the range that can be stored. The daylight
 * saving case changes the time zone and the program clock's source, both shared by the process, so
 * it has to put them back.
 */
#include "platform/sql/Currency.h"
#include "platform/sql/OleDate.h"
#include "platform/sql/ProgramClock.h"
#include "tests/support/TimeZoneGuard.h"

#include <QtTest>
#include <cmath>
#include <limits>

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
    void wallClockSurvivesDaylightSaving_data();
    void wallClockSurvivesDaylightSaving();
    void amountFor_data();
    void amountFor();
    void storable_data();
    void storable();
};

// Builds a date-time in the zone current at the call, with unset time parts at midnight.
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
    // 46328 whole days since 1899-12-30, and 18 of 24 hours as 0.75.
    QTest::newRow("2026-11-02 18:00") << local(2026, 11, 2, 18) << 46328.75;
    // Before the epoch the fraction still counts the time of day forwards.
    QTest::newRow("1899-12-29 06:00") << local(1899, 12, 29, 6) << -1.25;
    // Day -2 with 0.75 of a day taken further from zero, so the number is -2.75 and not -1.25,
    // which is 06:00 on the 29th.
    QTest::newRow("1899-12-28 18:00") << local(1899, 12, 28, 18) << -2.75;
}

void tst_OleDate::knownValues()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(double, ole);
    QCOMPARE(toOleDate(dateTime), ole);
    QCOMPARE(fromOleDate(ole), WallClock(dateTime));
}

void tst_OleDate::roundsToWholeMilliseconds()
{
    const QDateTime t = local(2026, 11, 2, 13, 45, 30, 123);
    QCOMPARE(fromOleDate(toOleDate(t)), WallClock(t));
    // Just under midnight rounds up into the next day instead of giving an invalid time.
    QCOMPARE(fromOleDate(46328.0 - 1e-10), WallClock(local(2026, 11, 2)));
    // 0.4 ms after midnight is under half a millisecond, so it rounds back down to midnight.
    QCOMPARE(fromOleDate(46328.0 + 0.4 / 86400000.0), WallClock(local(2026, 11, 2)));
    // About -1.9999999999: day -1 just before its end. Rounding up must carry forward to day 0,
    // although the number itself lies next to -2.
    QCOMPARE(fromOleDate(-1.0 - (1.0 - 1e-10)), WallClock(local(1899, 12, 30)));
}

// Numbers with no matching date must give an invalid date-time; 1e300 is finite but far beyond any
// day count.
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
    // -0.5 units goes to -1: halves from a double round away from zero, unlike amountFor, which
    // rounds them to even.
    QTest::newRow("negative half") << -0.00005 << qint64(-1);
    // Doubles of this size are about 0.000015 apart, still fine enough to pick out the right
    // ten-thousandth.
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
    // Negating makes only positive amounts smaller, so rows at or below zero are let through.
    QVERIFY(-c < c || units <= 0);
}

// At 02:30 in spring the clocks have jumped from 02:00 to 03:00, so that local time does not
// exist; the autumn times occur twice. A stored wall clock must come back unchanged in both cases.
void tst_OleDate::wallClockSurvivesDaylightSaving_data()
{
    QTest::addColumn<QByteArray>("zone");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QTime>("time");
    QTest::newRow("New York, in the spring gap") << QByteArray("America/New_York") << QDate(2024, 3, 10) << QTime(2, 30);
    QTest::newRow("New York, the autumn hour twice") << QByteArray("America/New_York") << QDate(2024, 11, 3) << QTime(1, 30);
    QTest::newRow("Berlin, in the spring gap") << QByteArray("Europe/Berlin") << QDate(2024, 3, 31) << QTime(2, 30);
    QTest::newRow("Berlin, the autumn hour twice") << QByteArray("Europe/Berlin") << QDate(2024, 10, 27) << QTime(2, 30);
}

void tst_OleDate::wallClockSurvivesDaylightSaving()
{
    QFETCH(QByteArray, zone);
    QFETCH(QDate, date);
    QFETCH(QTime, time);
    // Set before any conversion, so that they all run under the row's zone.
    TimeZoneGuard tz(zone.constData());
    // Worked out without toOleDate, so the expected number is independent of the code under test.
    // 02:30 is 9000000 ms, or 9000000 / 86400000 of a day.
    const double ole = double(QDate(1899, 12, 30).daysTo(date)) + time.msecsSinceStartOfDay() / 86400000.0;
    const QDateTime read = fromOleDate(ole);
    QVERIFY(read.isValid());
    QCOMPARE(read.date(), date);
    QCOMPARE(read.time(), time);
    QCOMPARE(toOleDate(read), ole);
    // An hour later by the wall clock is an hour later in the file, gap or not.
    QCOMPARE(std::llround((toOleDate(read.addSecs(3600)) - ole) * 86400000.0), 3600000LL);

    // The program clock gives the local wall clock, whatever the zone.
    const QDateTime localNow(date, QTime(12, 0), Qt::LocalTime);
    ProgramClock::setSource([&] { return localNow; });
    QCOMPARE(ProgramClock::now().date(), date);
    QCOMPARE(ProgramClock::now().time(), QTime(12, 0));
    // The source refers to the local localNow, so it must not stay in use after this function.
    ProgramClock::reset();
}

// The amount is rate units times milliseconds over 3600000, with exact halves going to the even
// unit: 999999 for half an hour is 499999.5, giving 500000, and -3 gives -1.5, so -2.
void tst_OleDate::amountFor_data()
{
    QTest::addColumn<qint64>("rateUnits");
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<qint64>("units");   // the smallest qint64: does not fit
    QTest::newRow("an hour") << qint64(250000) << qint64(3600000) << qint64(250000);
    // 4611.08995 exactly: a half, to the even 4611.0900 (doubles gave 4611.0899...).
    QTest::newRow("248.58 for 66,779 s") << qint64(2485800) << qint64(66779000) << qint64(46110900);
    QTest::newRow("99.9999 for 30 min") << qint64(999999) << qint64(1800000) << qint64(500000);
    QTest::newRow("half down to even") << qint64(1) << qint64(1800000) << qint64(0);
    QTest::newRow("negative half to even") << qint64(-3) << qint64(1800000) << qint64(-2);
    // A year is 8760 hours, so the result is far beyond qint64 and must come back empty, not
    // wrapped.
    QTest::newRow("largest rate, a year") << std::numeric_limits<qint64>::max() << qint64(365) * 86400000
                                          << std::numeric_limits<qint64>::min();
}

void tst_OleDate::amountFor()
{
    QFETCH(qint64, rateUnits);
    QFETCH(qint64, ms);
    QFETCH(qint64, units);
    const std::optional<Currency> a = Currency::amountFor(Currency::fromUnits(rateUnits), ms);
    if (units == std::numeric_limits<qint64>::min()) {
        QVERIFY(!a);
    } else {
        QVERIFY(a);
        QCOMPARE(a->units(), units);
    }
}

void tst_OleDate::storable_data()
{
    QTest::addColumn<qint64>("units");
    QTest::addColumn<bool>("storable");
    QTest::newRow("rate") << qint64(123456) << true;
    QTest::newRow("ten digits and four decimals") << qint64(99999999999999) << true;
    QTest::newRow("fourteen digits and four decimals") << qint64(999999999999999999) << false;
    QTest::newRow("negative") << qint64(-2485800) << true;
}

void tst_OleDate::storable()
{
    QFETCH(qint64, units);
    QFETCH(bool, storable);
    QCOMPARE(Currency::fromUnits(units).isStorable(), storable);
}

// Nothing here needs widgets or a display, so a core application is enough.
QTEST_GUILESS_MAIN(tst_OleDate)
#include "tst_OleDate.moc"
