/*
 * Opens the record dialogs one after another and checks that the window cannot change size. The
 * data rows name a dialog and, where it is fixed, the client size it must have. The test builds
 * the dialog from that name, waits until it is on screen, then compares its size, its size limits
 * and its window flags. A picture is saved when a screenshot path is configured.
 */
#include "tests/app/dialogs/DialogFixture.h"
#include "tests/app/dialogs/RecordDialogs.h"
#include "tests/support/Screenshots.h"

#include <QApplication>
#include <memory>

// The record dialogs have fixed borders: each keeps its client size and cannot be resized.
class tst_recordDialogSizes : public QObject
{
    Q_OBJECT
private slots:
    void fixedClientSize_data();
    void fixedClientSize();
};

void tst_recordDialogSizes::fixedClientSize_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QSize>("client");   // invalid: the size its layout asks for
    QTest::newRow("project") << "project" << QSize(620, 326);
    QTest::newRow("task") << "task" << QSize(623, 299);
    // A default QSize is -1 x -1 and so not valid; the test then skips the exact comparison but
    // still requires equal minimum and maximum sizes.
    QTest::newRow("period") << "period" << QSize();
    QTest::newRow("period move") << "period move" << QSize(393, 132);
    QTest::newRow("company") << "company" << QSize(666, 447);
    QTest::newRow("customers") << "customers" << QSize(750, 395);
    QTest::newRow("category") << "category" << QSize(718, 419);
    QTest::newRow("priority") << "priority" << QSize(580, 309);
}

void tst_recordDialogSizes::fixedClientSize()
{
    QFETCH(QString, which);
    QFETCH(QSize, client);
    DialogFixture f;
    RecordingServices services;
    auto dlg = MakeRecordDialog(which, f.context());
    dlg->show();
    QVERIFY(QTest::qWaitForWindowExposed(dlg.get()));
    if (client.isValid())
        QCOMPARE(dlg->size(), client);
    QCOMPARE(dlg->minimumSize(), dlg->size());
    QCOMPARE(dlg->maximumSize(), dlg->size());
    // Without a customised frame the window manager offers minimize and maximize all the same.
    QVERIFY(dlg->windowFlags().testFlag(Qt::CustomizeWindowHint));
    QVERIFY(!dlg->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!dlg->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(dlg->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    // The row name goes into the file name with blanks replaced, so "period move" gives
    // record-period-move.png.
    const QString shot = ScreenshotPath(QStringLiteral("record-%1.png").arg(which).replace(' ', '-'));
    if (!shot.isEmpty())
        dlg->grab().save(shot);
    dlg->close();
}

QTEST_MAIN(tst_recordDialogSizes)
#include "tst_recordDialogSizes.moc"
