#include <QAction>
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "tests/support/ScriptedMessageBox.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestStartFiles.h"
#include "app/data/qmbCore.h"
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
    TempHomeFixture home;
    EnsureProductFolders();
    ScriptedMessageBoxPresenter boxes;
    QVERIFY(SwitchOffWelcomeDialog());
    TQMMain window;
    window.setCommandLinePath(QString());
    window.show();
    QSignalSpy started(&window, &TQMMain::deferredStartDone);
    started.wait(2000);

    QString shown;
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
