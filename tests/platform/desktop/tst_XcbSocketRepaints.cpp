/*
 * Sets or clears QT_XCB_NO_MITSHM as a user would, then follows it through the life of one
 * XcbSocketRepaints: held after construction, put back by done(), and still as it was after the
 * destructor.
 */
#include "platform/desktop/XcbSocketRepaints.h"

#include <QtTest>

// The program asks for socket repaints only while Qt connects, and never over the user's choice.
class tst_XcbSocketRepaints : public QObject
{
    Q_OBJECT
private slots:
    void choiceHeldOnlyWhileQtConnects_data();
    void choiceHeldOnlyWhileQtConnects();
};

void tst_XcbSocketRepaints::choiceHeldOnlyWhileQtConnects_data()
{
    QTest::addColumn<bool>("userSet");
    QTest::addColumn<QByteArray>("user");
    QTest::addColumn<QByteArray>("whileConnecting");
    QTest::newRow("not set") << false << QByteArray() << QByteArray("1");
    QTest::newRow("user wants shared memory") << true << QByteArray("") << QByteArray("");
    QTest::newRow("user wants the socket") << true << QByteArray("1") << QByteArray("1");
}

void tst_XcbSocketRepaints::choiceHeldOnlyWhileQtConnects()
{
    QFETCH(bool, userSet);
    QFETCH(QByteArray, user);
    QFETCH(QByteArray, whileConnecting);
    const char *name = "QT_XCB_NO_MITSHM";
    if (userSet)
        qputenv(name, user);
    else
        qunsetenv(name);
    {
        XcbSocketRepaints repaints;
        // Being set and having a value are checked apart, because qgetenv gives an empty result
        // for an unset variable too.
        QVERIFY(qEnvironmentVariableIsSet(name));
        QCOMPARE(qgetenv(name), whileConnecting);
        repaints.done();
        // What programs started later inherit: the environment as it was.
        QCOMPARE(qEnvironmentVariableIsSet(name), userSet);
        QCOMPARE(qgetenv(name), user);
    }
    // The destructor runs after done() here and must not change the variable a second time.
    QCOMPARE(qEnvironmentVariableIsSet(name), userSet);
    qunsetenv(name);
}

QTEST_APPLESS_MAIN(tst_XcbSocketRepaints)
#include "tst_XcbSocketRepaints.moc"
