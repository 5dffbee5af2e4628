#pragma once
#include <QString>

class IniFile;

// Says that a settings file could not be written; the old file was kept. reason: why, as the
// file system put it (left out when empty).
void ReportSettingsNotSaved(const QString &iniPath, const QString &reason = {});

// The settings saves of one action (a window closing, the program ending): however many of them
// fail, the user hears of it once, naming the first file that failed.
class SettingsSaves
{
public:
    // Saves ini; false when it failed.
    bool save(IniFile &ini);
    // A save done elsewhere; false (and kept for report()) when saved is false.
    bool note(bool saved, const QString &path, const QString &reason = {});
    bool failed() const { return m_failed; }
    // Tells the user of the first failure, once. True when every save went through.
    bool report();
    // The same, told once the event loop runs again (or the program's end asks for it): for a
    // destructor, which must not run a message box's event loop.
    bool reportLater();

private:
    bool m_failed = false;
    QString m_path;
    QString m_reason;
    bool m_reported = false;
};
