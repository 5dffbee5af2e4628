#include "app/billing/qmbInvoiceText.h"
#include "app/data/PeriodFigures.h"
#include "app/dialogs/qmbEditPeriod.h"
#include "app/qmbMainLists.h"
#include "platform/sql/OleDate.h"

#include <QtTest>

// One rule for a period's length wherever it is shown or billed: the period list, the period
// dialog's Duration and the invoice's working time give what the period's shown times give, also
// for times an older version stored with milliseconds.
class tst_periodLength : public QObject
{
    Q_OBJECT
private slots:
    void sameLengthEverywhere_data()
    {
        QTest::addColumn<double>("begin");
        QTest::addColumn<double>("end");
        QTest::addColumn<QString>("listed");     // the period list and the invoice
        QTest::addColumn<QString>("duration");   // the period dialog
        const QDate d(2026, 3, 10);
        auto t = [&d](int h, int m, int s, int ms = 0) { return toOleDate(WallClock(d, QTime(h, m, s, ms))); };
        QTest::newRow("5 s Start/Stop, milliseconds stored") << t(10, 0, 0, 900) << t(10, 0, 5, 100) << "0h:0m:5s"
                                                             << "0:00:05";
        QTest::newRow("begin shown 12:37:59, end typed") << t(0, 37, 59, 600) << t(19, 10, 58) << "18h:32m:59s"
                                                         << "18:32:59";
        QTest::newRow("2.805 s from a whole second") << t(10, 0, 0) << t(10, 0, 2, 805) << "0h:0m:2s" << "0:00:02";
        QTest::newRow("whole seconds") << t(9, 0, 0) << t(10, 30, 0) << "1h:30m:0s" << "1:30:00";
        // Before 30 December 1899 the day counts backwards and the time of day forwards.
        QTest::newRow("across the first day") << -0.5 << 0.75 << "6h:0m:0s" << "6:00:00";
    }
    void sameLengthEverywhere()
    {
        QFETCH(double, begin);
        QFETCH(double, end);
        QFETCH(QString, listed);
        QFETCH(QString, duration);
        const qint64 ms = PeriodDurationMs(begin, end);
        QCOMPARE(TPeriodListModel::PeriodWorkTime(TPeriodRow{1, begin, end}), listed);
        QCOMPARE(TimeToHours(QVariantList{ms / 86400000.0}), listed);
        QCOMPARE(DurationText(ms), duration);
    }
};

QTEST_MAIN(tst_periodLength)
#include "tst_periodLength.moc"
