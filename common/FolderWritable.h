#pragma once
#include <QString>

// True when a file can be written twice into folder. Probes with a file of its own unique name and
// removes it; never touches an existing file. Never throws.
bool IsFolderWritable(const QString &folder);
