#pragma once
#include <QString>

// The help commands of the main window.

// The main window's help page while the ribbon shows its first tab, the tabs' page otherwise.
void ShowMainHelp(bool firstTab);
// A page of the maker's web site in the browser; a message when none opens.
void OpenMakerPage(const QString &path, const QString &query);
