/*
 * Checks that WorkTimeText turns a span in days into hours, minutes and seconds, with hours
 * running on past 24.
 */
#include "app/data/WorkTimeText.h"

#include <QtTest>

class tst_WorkTimeText : public QObject
{
    Q_OBJECT
private slots:
    void workTimeText_data();
    void workTimeText();
};

void tst_WorkTimeText::workTimeText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // One millisecond as a fraction of a day: 24 * 60 * 60 * 1000 = 86400000.
    const double ms = 1.0 / 86400000.0;
    QTest::newRow("zero") << 0.0 << "0h:0m:0s";
    QTest::newRow("1 day 2 h 5 min") << 1.0 + 2.0 / 24 + 5.0 / 1440 << "26h:5m:0s";
    QTest::newRow("1000 days 1 hour") << 1000.0 + 1.0 / 24 << "24001h:0m:0s";
    QTest::newRow("0.4 ms below a day") << 1.0 - 0.4 * ms << "24h:0m:0s";
    QTest::newRow("half a second") << 500 * ms << "0h:0m:0s";
    // Whole seconds are cut, not rounded, yet fractions of a millisecond are rounded first, as the
    // next row shows: 3599999.5 ms becomes 3600000, a full hour.
    QTest::newRow("999 ms") << 999 * ms << "0h:0m:0s";
    QTest::newRow("59 min 59.9995 s") << 3599999.5 * ms << "1h:0m:0s";
    QTest::newRow("65536 hours do not wrap") << 65536.0 / 24 + 1.0 / 86400 << "65536h:0m:1s";
    QTest::newRow("reversed period") << -(1.5 / 24) << "-1h:30m:0s";
}

void tst_WorkTimeText::workTimeText()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(WorkTimeText(value), text);
}

QTEST_MAIN(tst_WorkTimeText)
#include "tst_WorkTimeText.moc"
