#pragma once
#include <QObject>

class GlobalHotKey;
class QWidget;

// Shows the window in front, restored when it was minimised: what the hot key and the tray panel's
// "show the main window" do.
void BringWindowUp(QWidget *window);

// The global hot key that brings the main window up: [General] Hotkey of the settings file,
// registered while loaded. A child of the window it raises.
class TMainHotKey : public QObject
{
    Q_OBJECT
public:
    explicit TMainHotKey(QWidget *window);

    // Loads the stored key and registers it (True), or unregisters it (False).
    void HotKey(bool bLoadOrUnload);
    // The hot key with its id: the window comes up when it is the registered key's.
    void WMHotKey(int id);

private:
    QWidget *m_window;
    GlobalHotKey *m_hotKey;
    int iHotkey1 = 0;
    int iHotkey2 = 0;
};
