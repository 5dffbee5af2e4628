#pragma once
#include <QString>
#include <QStringList>

class IniFile;

// The drop-down lists of earlier folders and archives of backup and restore, one settings section
// each, written as keys "0" upwards, most recent first.

// Every entry of the section, in file order, whose line ("key=value") is longer than one character.
QStringList LoadRecentList(const IniFile &ini, const QString &section);
// Rewrites the section with the first 16 items.
void SaveRecentList(IniFile &ini, const QString &section, const QStringList &items);
// text moves to the top when listed (compared with case), else it is put there; an empty text
// changes nothing.
QStringList PushRecent(QStringList items, const QString &text);
