#pragma once
#include "app/tray/qmbTimePanel.h"

class TQMMain;

// The tray panel's view of the main window (a child of it).
class TMainPanelHost : public TTimePanelHost
{
    Q_OBJECT
public:
    explicit TMainPanelHost(TQMMain &main);

    QmDatabase &database() override;
    QmRecorder &recorder() override;
    bool closing() const override;
    qint64 currentProjectCode() const override;
    bool hiddenShown() const override;
    void selectProject(qint64 code) override;
    void selectTask(qint64 code) override;
    void startRecording() override;
    void showMainWindow() override;
    void shutDown() override;

private:
    TQMMain &m_main;
};
