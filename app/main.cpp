#include "app/data/QmDatabase.h"
#include "common/ProductFolders.h"
#include "app/files/gkxHelpUpdate.h"
#include "app/qmbDataMessages.h"
#include "app/qmbMain.h"
#include "app/qmbMainTray.h"
#include "app/qmbPanelHost.h"
#include "app/qmzStart.h"
#include "app/tray/qmbTimePanel.h"
#include "common/klaCoreHelpAbout.h"
#include "common/klaMutex.h"
#include "common/klaVer.h"
#include "common/madPlugin.h"
#include "platform/crash/ExceptionReporter.h"
#include "platform/crash/ReportingApplication.h"
#include "platform/desktop/OpenFileLimit.h"
#include "platform/desktop/TerminationSignals.h"
#include "platform/desktop/XcbSocketRepaints.h"
#include "platform/widgets/KeyboardRules.h"
#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <memory>
#include <utility>

namespace {
constexpr int kExitDeadlineSeconds = 5;
}

// The main program block of qmz.
int main(int argc, char *argv[])
{
    // What runs before the block: the reporter is ready and the product folders exist.
    ExceptionReporter::installSignalHandlers();
    EnsureProductFolders();
    // A batch of copies holds a file open per waiting copy.
    OpenFileLimit::raise();

    FixFormatSettings();
    XcbSocketRepaints socketRepaints;
    ReportingApplication app(argc, argv);
    socketRepaints.done();
    // Enter on a focused button, Tab out of a date box: one rule for every window.
    InstallKeyboardRules();
    TBoxDataMessages dataBoxes;
    setDataMessages(&dataBoxes);
    // Qt's own list would turn the bytes of a file name that are not UTF-8 into U+FFFD.
    const QStringList args = CommandLineArguments(argc, argv);
    CreateInstanceMutex(QStringLiteral("FLLT9"));
    // The main window hides into the tray on close; only its real close ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    SetApplicationTitle(ExpandProductText(QStringLiteral("%APPNAME%")));
    // Our own icon for every window and the tray.
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/quillmark-logo.svg")));

    if (!IsAdoAvailable()) {
        QCoreApplication::processEvents();
        ReleaseInstanceMutex();
        return 1;
    }
    SetupBugReport();
    RegisterReportSections();

    if (!IsFirstInstance()) {
        const TSecondStart handOver = RunSecondInstance(QStringLiteral("TQMMain"), args);
        if (handOver != TSecondStart::BecameFirst) {
            ReleaseInstanceMutex();
            return handOver == TSecondStart::HandedOver ? 0 : 1;
        }
    }

    // Taken before anything listens, so an early SIGTERM waits for the loop instead of killing the
    // process; once requested, an exit ends the process within seconds, whatever hangs.
    TerminationSignals termination(kExitDeadlineSeconds);
    QCoreApplication::setApplicationName(QStringLiteral("Quillmark"));
    auto mainWindow = std::make_unique<TQMMain>();
    // The tray panel sees the main window only through its host; the window closes it first.
    SetTimePanelHost(new TMainPanelHost(*mainWindow));
    TMainTray::setTimePanelShower([](const QPoint &at, qint64 task) { ShowTimePanel(at.x(), at.y(), task); });
    QObject::connect(mainWindow.get(), &TQMMain::closing, [] { FreeTimePanel(); });
    mainWindow->setCommandLinePath(JoinedCommandLine(args));
    // Reports name the open data file (its path only) and the company rows read so far.
    SetReportTextSources([db = &mainWindow->conn()] { return db->isConnected() ? db->databasePath() : QString(); },
                         [db = &mainWindow->conn()] { return db->reportCompanyText(); });
    auto about = std::make_unique<TklbHelpAbout>();
    klbHelpAbout = about.get();

    auto *receiver = new TInstanceReceiver(mainWindow.get(), QStringLiteral("TQMMain"));
    QObject::connect(receiver, &TInstanceReceiver::copyDataReceived, mainWindow.get(),
                     [w = mainWindow.get()](const QString &text) { w->WMCOPY(text); });
    QObject::connect(receiver, &TInstanceReceiver::closeRequested, mainWindow.get(), [w = mainWindow.get()] {
        TerminationSignals::armDeadline();
        w->WMCLOSE();
    });
    QObject::connect(&termination, &TerminationSignals::terminationRequested, mainWindow.get(),
                     &TQMMain::WMCLOSE);

    // What the first picture does not need comes after it: the silent update check asks the
    // maker's site in the background (its network and TLS set-up cost the start ~12 ms) and speaks
    // only of a new release. A start minimised to the tray paints nothing: there it follows the
    // deferred start.
    const auto afterFirstPicture = [checked = std::make_shared<bool>(false)] {
        if (!std::exchange(*checked, true))
            CheckForUpdatesOnline(true);
    };
    auto *firstPaint = new TFirstPaint(mainWindow.get());
    QObject::connect(firstPaint, &TFirstPaint::painted, [afterFirstPicture] {
        qCDebug(lcStart) << "first paint:" << ThreadCpuMs() << "ms of main-thread CPU";
        afterFirstPicture();
    });
    QObject::connect(mainWindow.get(), &TQMMain::deferredStartDone, afterFirstPicture);

    // The deferred start (and with it the welcome dialog) runs inside the message loop, so an exit
    // request that comes while the dialog is open ends the program.
    mainWindow->show();
    const int rc = app.exec();

    // Shutdown: the window's destruction writes its settings, then the mutex goes.
    delete receiver;
    UnregisterReportSections();
    klbHelpAbout = nullptr;
    about.reset();
    SetTimePanelHost(nullptr);
    mainWindow.reset();
    // What the window's end has to tell (its settings not saved) comes after its destructor.
    QCoreApplication::sendPostedEvents(qApp, QEvent::MetaCall);
    ReleaseInstanceMutex();
    return rc;
}
