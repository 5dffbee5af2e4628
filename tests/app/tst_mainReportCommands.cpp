/*
 * Triggers the Report, Invoice and Export commands twice, first without a data file and then with
 * one open. Without a file no modal window may appear; with one, exactly the expected dialog must
 * open, and no message box. A timer queued before each trigger notes and rejects whatever modal
 * window is up.
 */
#include "app/qmbMainFile.h"
#include "app/qmbMain.h"
#include "tests/support/FakeClock.h"
#include "tests/support/MainWindowFixture.h"
#include "tests/support/TestStartFiles.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QtTest>

// The main window's Report, Invoice and Export commands open their dialogs, only with a data file open.
class tst_mainReportCommands : public QObject
{
    Q_OBJECT
private slots:
    void opensTheDialogs_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("Report") << "btnRReport" << "qmsReports";
        QTest::newRow("Invoice") << "btnRInvoices" << "qmsInvoiceInfo";
        QTest::newRow("Export") << "btnDExport" << "qmsFileExport";
    }
    void opensTheDialogs()
    {
        QFETCH(QString, command);
        QFETCH(QString, dialog);
        // Declared before the window, so it is destroyed after it and the window's end still runs
        // under the fixture.
        MainWindowFixture env;
        env.catchBalloons();
        FakeClockGuard clock(QDateTime(QDate(2026, 3, 4), QTime(12, 0)));
        const QString file = env.dir.filePath(QStringLiteral("c.qmz"));
        QVERIFY(CopyEmptyDataFile(file));
        TQMMain main;
        auto *action = main.findChild<QAction *>(command);
        QVERIFY(action);

        QStringList opened;
        // Each call arms one check only, so it is repeated before every trigger. It must come
        // first, because a modal dialog keeps trigger() from returning until it is closed.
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
        action->trigger();   // no file open: nothing
        // No dialog runs an event loop here, so the waiting timer fires only in this wait. Without
        // it the first check would still be pending when the dialog opens.
        QTest::qWait(20);
        QVERIFY(opened.isEmpty());

        main.files().OpenDatabase(file);
        watch();
        action->trigger();
        QCOMPARE(opened, QStringList{dialog});
        QCOMPARE(env.boxes.count(), 0);   // and no message on the way
    }
};

QTEST_MAIN(tst_mainReportCommands)
#include "tst_mainReportCommands.moc"
