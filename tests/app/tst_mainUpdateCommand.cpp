/*
 * Triggers the window's update command and checks which dialog it opens, by the title read while
 * that dialog is modal.
 */
#include <QAction>
#include <QApplication>
#include <QTest>
#include <QTimer>

#include "tests/support/MainWindowFixture.h"
#include "app/files/klaCoreHelpUpdate.h"
#include "app/qmbMain.h"

// The Help tab's "Check for new Updates..." opens the Auto-Update dialog.
class tst_mainUpdateCommand : public QObject
{
    Q_OBJECT
private slots:
    void opensAutoUpdate();
};

void tst_mainUpdateCommand::opensAutoUpdate()
{
    MainWindowFixture env;
    TQMMain &window = *env.start();

    QString shown;
    // Queued before trigger(), which returns only after the dialog closes; the timer fires in the
    // dialog's own event loop. Without the dialog, shown stays empty and the comparison fails.
    QTimer::singleShot(0, this, [&shown] {
        if (auto *dialog = qobject_cast<TklbCoreHelpUpdate *>(QApplication::activeModalWidget())) {
            shown = dialog->windowTitle();
            dialog->reject();
        }
    });
    window.findChild<QAction *>("btnHUpdate")->trigger();
    QCOMPARE(shown, QStringLiteral("Auto-Update"));
}

QTEST_MAIN(tst_mainUpdateCommand)
#include "tst_mainUpdateCommand.moc"
