/*
 * Checks from a table that ShortCutToHotKey splits a 16-bit shortcut into key and modifiers.
 */
#include "app/qmbHotKey.h"

#include <QtTest>

class tst_hotKey : public QObject
{
    Q_OBJECT
private slots:
    void shortCutToHotKey_data();
    void shortCutToHotKey();
};

void tst_hotKey::shortCutToHotKey_data()
{
    QTest::addColumn<int>("shortCut");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::newRow("F12") << 0x7B << 0x7B << 0;
    QTest::newRow("Shift+A") << (0x2000 | 0x41) << 0x41 << 4;
    QTest::newRow("Ctrl+Alt+Q") << (0x4000 | 0x8000 | 0x51) << 0x51 << 3;
    // 0xE000 joins 0x2000, 0x4000 and 0x8000; the expected 7 is the 4 and the 3 of the rows above.
    QTest::newRow("Ctrl+Shift+Alt+Z") << (0xE000 | 0x5A) << 0x5A << 7;
}

void tst_hotKey::shortCutToHotKey()
{
    QFETCH(int, shortCut);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    quint16 k = 0;
    // Starts at -1 so that an unset result fails even where 0 is expected.
    int m = -1;
    ShortCutToHotKey(quint16(shortCut), k, m);
    QCOMPARE(int(k), key);
    QCOMPARE(m, modifiers);
}

QTEST_MAIN(tst_hotKey)
#include "tst_hotKey.moc"
