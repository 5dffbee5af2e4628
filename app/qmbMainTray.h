#pragma once
#include <QObject>
#include <functional>

class QPoint;
class QSystemTrayIcon;
class QWidget;
class TMainWindowSettings;

// The main window's tray icon and the time panel it opens: a click on the icon, or a second start
// of the program, shows the panel for the current task when the options allow it.
class TMainTray : public QObject
{
    Q_OBJECT
public:
    // The time panel of the tray (built elsewhere) is shown through this; without it a tray click
    // does nothing.
    using TimePanelShower = std::function<void(const QPoint &at, qint64 taskCode)>;
    static void setTimePanelShower(TimePanelShower shower);

    TMainTray(QWidget *window, const TMainWindowSettings &settings, std::function<qint64()> currentTask);

    void showTimePanelAt(const QPoint &at);
    // Near the bottom right corner of the primary screen, where a tray usually is.
    void showTimePanelInCorner();
    // The icon shows where the desktop has a tray.
    void showIcon();
    void hideIcon();

private:
    const TMainWindowSettings &m_settings;
    std::function<qint64()> m_currentTask;
    QSystemTrayIcon *tiTrayIcon;
    bool bShowHint = false;   // a panel is being shown: another call meanwhile shows none
};
