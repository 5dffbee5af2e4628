#pragma once
#include <QString>

// True when a file can be written twice into folder (a name of FileNameBytes). Probes with a side
// file that is never placed, so nothing is left even when the process is killed; never touches an
// existing file. Never throws.
bool IsFolderWritable(const QString &folder);
