/*
 * Fills a ReportTable row by row and reads single cells back, to show that storing equal values
 * together never changes what a cell returns. Each table row pairs a cell with the value above it,
 * chosen so that the two are equal, nearly equal or differ only in type or null-ness. Column
 * lookup by name is checked separately.
 */
#include "platform/report/ReportData.h"

#include <QDateTime>
#include <QtTest>

class tst_ReportData : public QObject
{
    Q_OBJECT
private slots:
    // A cell reads back as it was appended: type, value and null-ness, whether the row above holds
    // the same value (shared) or another one.
    void cellsReadBackAsAppended_data()
    {
        QTest::addColumn<QVariant>("above");
        QTest::addColumn<QVariant>("cell");
        const QVariant text(QStringLiteral("Project 1"));
        QTest::newRow("same text") << text << text;
        QTest::newRow("other text") << text << QVariant(QStringLiteral("Project 2"));
        QTest::newRow("empty text under text") << text << QVariant(QString(QLatin1String("")));
        // Null and empty text compare alike as strings, so sharing by equality alone would lose
        // the null.
        QTest::newRow("null text under empty") << QVariant(QString(QLatin1String(""))) << QVariant(QString());
        QTest::newRow("null double under null text") << QVariant(QString()) << QVariant(QMetaType(QMetaType::Double));
        QTest::newRow("invalid") << QVariant(1) << QVariant();
        QTest::newRow("int") << QVariant(7) << QVariant(-3);
        // Both values need more than 32 bits and would be damaged by a detour through int.
        QTest::newRow("long long") << QVariant(qlonglong(1) << 40) << QVariant(qlonglong(-1) << 40);
        // The numbers are equal but the types are not, so the lower cell must still come back as
        // an int.
        QTest::newRow("int under long long") << QVariant(qlonglong(5)) << QVariant(5);
        QTest::newRow("double") << QVariant(46000.25) << QVariant(46000.000011574);
        QTest::newRow("bool") << QVariant(true) << QVariant(false);
        // Clocks that go forward that night skip this hour, and the cell must still return what
        // was put in.
        QTest::newRow("date-time") << QVariant(QDateTime(QDate(2026, 3, 29), QTime(2, 30)))
                                   << QVariant(QDateTime(QDate(2026, 3, 29), QTime(2, 30)));
        QTest::newRow("text under number") << QVariant(12.5) << QVariant(QStringLiteral("12.5"));
    }
    void cellsReadBackAsAppended()
    {
        QFETCH(QVariant, above);
        QFETCH(QVariant, cell);
        ReportTable t({QStringLiteral("a"), QStringLiteral("b")});
        t.appendRow({above, QStringLiteral("x")});
        t.appendRow({cell, QStringLiteral("x")});
        t.appendRow({above});   // a short row: the rest is null
        QCOMPARE(t.rowCount(), 3);
        for (const auto &[row, expected] : {std::pair{0, above}, std::pair{1, cell}, std::pair{2, above}}) {
            const QVariant got = t.value(row, 0);
            // The type is compared by itself because QVariant's equality converts between number
            // types: an int 5 equals a long long 5.
            QCOMPARE(got.typeId(), expected.typeId());
            QCOMPARE(got.isNull(), expected.isNull());
            QCOMPARE(got, expected);
        }
        QCOMPARE(t.value(1, 1), QVariant(QStringLiteral("x")));
        QVERIFY(!t.value(2, 1).isValid());
    }

    void columnsByName()
    {
        const ReportTable t({QStringLiteral("iCode"), QStringLiteral("sName"), QStringLiteral("iCode")});
        // With a repeated name the first column wins, so the one at index 2 is not reachable by
        // name.
        QCOMPARE(t.columnIndex(QStringLiteral("iCode")), 0);
        QCOMPARE(t.columnIndex(QStringLiteral("sName")), 1);
        QCOMPARE(t.columnIndex(QStringLiteral("none")), -1);
        QCOMPARE(t.rowCount(), 0);
    }
};

QTEST_MAIN(tst_ReportData)
#include "tst_ReportData.moc"
