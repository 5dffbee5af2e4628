#include "app/qmbMainHotKey.h"

#include "app/qmbMainSettings.h"
#include "common/ProductFolders.h"
#include "platform/desktop/GlobalHotKey.h"
#include "platform/ini/IniFile.h"

#include <QWidget>

void BringWindowUp(QWidget *window)
{
    if (window->isMinimized())
        window->showNormal();
    window->show();
    window->raise();
    window->activateWindow();
}

TMainHotKey::TMainHotKey(QWidget *window) : QObject(window), m_window(window), m_hotKey(new GlobalHotKey(this))
{
    setObjectName(QStringLiteral("hotKey"));
    connect(m_hotKey, &GlobalHotKey::activated, this, [this] { WMHotKey(iHotkey2); });
}

void TMainHotKey::HotKey(bool bLoadOrUnload)
{
    if (!bLoadOrUnload) {
        m_hotKey->unregisterKey();
        iHotkey2 = 0;
        return;
    }
    const IniFile ini(SettingsIniPath());
    iHotkey1 = ini.readInteger(QStringLiteral("General"), QStringLiteral("Hotkey"), 0);
    if (iHotkey1 != 0) {
        iHotkey2 = 1;
        m_hotKey->registerKey(HotKeyToKeySequence(iHotkey1));
    }
}

void TMainHotKey::WMHotKey(int id)
{
    if (id != iHotkey2 || id == 0)
        return;
    BringWindowUp(m_window);
}
