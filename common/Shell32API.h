#pragma once
#include <QString>

// The known folders of the user, mapped to the XDG folders of this desktop.
enum class TKnownFolder { RoamingAppData, Desktop, StartMenu, Startup, Documents, Downloads };

// Known-folder paths. Short form means the path as is with a trailing '/' (there are no 8.3
// names here); an unknown folder gives an empty text.
class TShell32
{
public:
    TShell32() = delete;

    static QString GetKnownFolderPath(TKnownFolder FolderID, bool bShort);
    static QString RoamingAppData();            // the user's configuration folder
    static QString DesktopUser();
    static QString StartMenuUser();             // the user's applications (menu entries) folder
    static QString StartupMenu();               // the user's autostart folder
    static QString Documents(bool bShort);
    static QString ProgramFiles();              // where installed programs live, not for user data
};
