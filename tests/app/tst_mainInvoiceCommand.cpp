/*
 * Triggers the Invoice command twice on one main window, first without a data file and then with
 * one, and records the object name of the modal dialog that appears. A zero timer set before each
 * trigger notes the dialog and rejects it, since a modal dialog would otherwise hold up the test.
 */
#include "app/qmbBalloonRoute.h"
#include "app/qmbMain.h"
#include "app/data/qmbCore.h"
#include "tests/support/FakeClock.h"
#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestStartFiles.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

// The main window's Invoice command opens the Invoice Reports dialog, only with a data file open.
class tst_mainInvoiceCommand : public QObject
{
    Q_OBJECT
private slots:
    void opensTheDialog()
    {
        TempHomeFixture home;
        EnsureProductFolders();
        QTemporaryDir dir;
        FakeClockGuard clock(QDateTime(QDate(2026, 3, 4), QTime(12, 0)));
        ScriptedMessageBoxPresenter boxes;
        // Balloons go to functions that do nothing while the test runs; the last line takes this
        // route out again.
        SetMainBalloonRoute([](QWidget *, const QString &) {}, [] {});
        const QString file = dir.filePath(QStringLiteral("c.qmz"));
        QVERIFY(CopyEmptyDataFile(file));
        TQMMain main;
        auto *invoice = main.findChild<QAction *>(QStringLiteral("btnRInvoices"));
        QVERIFY(invoice);

        QStringList opened;
        // Each call serves one trigger, as the timer fires once.
        auto watch = [&opened] {
            QTimer::singleShot(0, [&opened] {
                if (QWidget *w = QApplication::activeModalWidget()) {
                    opened.append(w->objectName());
                    if (auto *d = qobject_cast<QDialog *>(w))
                        d->reject();
                }
            });
        };
        watch();
        invoice->trigger();   // no file open: nothing
        // With no dialog to run an event loop, the wait lets the timer fire before the list is
        // checked.
        QTest::qWait(20);
        QVERIFY(opened.isEmpty());

        main.OpenDatabase(file);
        watch();
        invoice->trigger();
        QCOMPARE(opened, QStringList{QStringLiteral("qmsInvoiceInfo")});
        SetMainBalloonRoute({}, {});
    }
};

QTEST_MAIN(tst_mainInvoiceCommand)
#include "tst_mainInvoiceCommand.moc"
