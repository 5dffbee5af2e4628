#include "ExceptionReporter.h"
#include "ReportingApplication.h"
#include "TerminationSignals.h"
#include "klaMutex.h"
#include "klaVer.h"
#include "qmbCore.h"
#include "qmbMain.h"
#include "qmbTimePanel.h"
#include "qmzStart.h"
#include <memory>

// The main program block of qmz.
int main(int argc, char *argv[])
{
    // What runs before the block: the reporter is ready and the product folders exist.
    ExceptionReporter::installSignalHandlers();
    EnsureProductFolders();

    FixFormatSettings();
    ReportingApplication app(argc, argv);
    CreateInstanceMutex(QStringLiteral("FLLT9"));
    // The main window hides into the tray on close; only its real close ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationDisplayName(ExpandProductText(QStringLiteral("%APPNAME%")));

    if (!IsAdoAvailable()) {
        QCoreApplication::processEvents();
        ReleaseInstanceMutex();
        return 1;
    }
    SetupBugReport();

    if (!IsFirstInstance()) {
        const TSecondStart handOver = RunSecondInstance(QStringLiteral("TQMMain"));
        if (handOver != TSecondStart::BecameFirst) {
            ReleaseInstanceMutex();
            return handOver == TSecondStart::HandedOver ? 0 : 1;
        }
    }

    QCoreApplication::setApplicationName(QStringLiteral("Quillmark"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quillmark"));
    TQMMain::setTimePanelShower([](const QPoint &at, qint64 task) { ShowTimePanel(at.x(), at.y(), task); });
    auto mainWindow = std::make_unique<TQMMain>();
    mainWindow->setCommandLinePath(JoinedCommandLine(QCoreApplication::arguments()));

    auto *receiver = new TInstanceReceiver(mainWindow.get(), QStringLiteral("TQMMain"));
    QObject::connect(receiver, &TInstanceReceiver::copyDataReceived, mainWindow.get(),
                     [w = mainWindow.get()](const QString &text) {
                         qCDebug(lcInstance) << "received:" << text.size() << "characters:" << text.left(200);
                         w->WMCOPY(text);
                     });
    QObject::connect(receiver, &TInstanceReceiver::closeRequested, mainWindow.get(), &TQMMain::WMCLOSE);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::terminationRequested, mainWindow.get(),
                     &TQMMain::WMCLOSE);

    // The deferred start (and with it the welcome dialog) runs inside the message loop, so an exit
    // request that comes while the dialog is open ends the program.
    mainWindow->show();
    const int rc = app.exec();

    // Shutdown: the window's destruction writes its settings, then the mutex goes.
    delete receiver;
    mainWindow.reset();
    ReleaseInstanceMutex();
    return rc;
}
