#pragma once
#include <QString>

// Where the program keeps its settings and where the user's data files go.

// The settings folder ("<roaming app data>/Mintora/"); creates that one folder when missing.
QString SettingsFolder();
// SettingsFolder() + "qmz.ini"; a missing file is created empty (UTF-16LE byte-order mark only).
QString SettingsIniPath();
// The data-files folder ("<documents>/Quillmark Data Files/"); creates that one folder when missing.
QString DataFilesFolder();
// Where a file dialog starts: the folder of `lastPath`, else that of `currentFile`, else the
// data-files folder; never the process's working folder. Folders that no longer exist are passed over.
QString FileDialogFolder(const QString &lastPath, const QString &currentFile);
// Creates the settings folder and the data-files folder with all missing levels (start-up).
void EnsureProductFolders();
