// The global hot key that brings the main window up.
#include "app/qmbMain.h"

#include "common/ProductFolders.h"
#include "platform/desktop/GlobalHotKey.h"
#include "platform/ini/IniFile.h"

void TQMMain::HotKey(bool bLoadOrUnload)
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

void TQMMain::WMHotKey(int id)
{
    if (id != iHotkey2 || id == 0)
        return;
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}
