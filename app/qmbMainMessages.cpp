// What a second start of the program sends the running one, and the deferred part of the start.
#include "app/qmbMain.h"

#include "app/dialogs/qmbWelcomeStart.h"
#include "app/qmbMainFile.h"
#include "app/qmbMainTray.h"
#include "app/qmbMainWindowSettings.h"
#include "app/qmbMessageQueue.h"

#include <QCoreApplication>

// received is captured by value, so the posted step does not depend on the caller's string still
// existing.
void TQMMain::WMCOPY(const QString &received)
{
    m_messages->post([this, received] {
        m_files->openForwarded(received);
        m_tray->showTimePanelInCorner();
    });
}

void TQMMain::WMCLOSE()
{
    m_messages->postExit([this] {
        // close() delivers the close event before it returns, so the mode has to be set first.
        m_closeMode = CloseMode::Exit;
        close();
    });
}

void TQMMain::WMShow()
{
    // Held until the function ends, so it also covers the events processed next and the opening of
    // the file.
    const TMessageQueue::Busy busy(*m_messages);
    QCoreApplication::processEvents();
    QString path = m_commandLine;
    if (!m_commandLineSet) {
        const QStringList args = QCoreApplication::arguments().mid(1);
        // A path split at its spaces is joined again: "My" and "File" become " My File", and
        // trimmed() drops the leading space.
        for (const QString &a : args)
            path += QLatin1Char(' ') + a;
    }
    path = path.trimmed();
    if (m_settings->startMinimised()) {
        m_files->openAtStart(path);
        m_tray->showIcon();
        showMinimized();
    } else {
        TWelcomeStartHost host;
        host.openDatabase = [this](const QString &file) { m_files->openChosen(file); };
        host.fileNew = [this] { m_files->mnuFileNewClick(); };
        WelcomeStart(path, host);
    }
    emit deferredStartDone();
}
