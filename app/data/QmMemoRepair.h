#pragma once
#include "app/data/QmDataChanges.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <optional>

// The repaired text of a stored description that ends with the character 0, as older files held
// it; nothing (no change) for every other text. The stored bytes are read as UTF-8 when they are
// valid UTF-8 and one character per byte (Windows-1252) otherwise; the result is trimmed of
// blanks and control characters, the trailing 0 among them.
std::optional<QString> RepairedMemo(const QByteArray &stored);

// Rewrites the project, task and period descriptions that end with the character 0 (RepairedMemo),
// each table in one transaction; other rows are never written. The rows rewritten are announced on
// the hub once stored. Returns how many were rewritten; throws SqlError.
int RepairMemos(const QSqlDatabase &db, QmDataChanges &changes);
