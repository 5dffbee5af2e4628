/*
 * Forwards the tray panel's requests to the main window and to its lists, recorder and recording
 * parts. Nothing is cached here, so each answer is the main window's state at the moment of the
 * call.
 */
#include "app/qmbPanelHost.h"

#include "app/qmbMain.h"
#include "app/qmbMainHotKey.h"
#include "app/qmbMainListViews.h"
#include "app/qmbMainRecording.h"

TMainPanelHost::TMainPanelHost(TQMMain &main)
    : TTimePanelHost(&main), m_main(main)
{
    // Signal to signal: a reload of the lists' periods reaches the panel as the host's own
    // periodsReloaded.
    connect(&main.lists(), &TMainLists::periodsReloaded, this, &TTimePanelHost::periodsReloaded);
}

QmDatabase &TMainPanelHost::database()
{
    return m_main.conn();
}

QmRecorder &TMainPanelHost::recorder()
{
    return m_main.recorder();
}

bool TMainPanelHost::closing() const
{
    return m_main.closed();
}

qint64 TMainPanelHost::currentProjectCode() const
{
    return m_main.lists().currentProjectCode();
}

bool TMainPanelHost::hiddenShown() const
{
    return m_main.lists().hiddenShown();
}

void TMainPanelHost::selectProject(qint64 code)
{
    m_main.lists().selectProject(code);
}

void TMainPanelHost::selectTask(qint64 code)
{
    m_main.lists().selectTask(code);
}

void TMainPanelHost::startRecording()
{
    m_main.recording().btnCStartClick();
}

void TMainPanelHost::showMainWindow()
{
    BringWindowUp(&m_main);
}

void TMainPanelHost::shutDown()
{
    m_main.WMCLOSE();
}
