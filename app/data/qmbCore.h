#pragma once
#include <QString>

// Small services the whole time-billing side shares: folders, the settings file path and more.

// The settings folder ("<roaming app data>/Mintora/"); creates that one folder when missing.
QString SettingsFolder();
// SettingsFolder() + "qmz.ini"; a missing file is created empty (UTF-16LE byte-order mark only).
QString SettingsIniPath();
// The data-files folder ("<documents>/Quillmark Data Files/"); creates that one folder when missing.
QString DataFilesFolder();
// Creates the settings folder and the data-files folder with all missing levels (start-up).
void EnsureProductFolders();
