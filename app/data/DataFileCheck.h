#pragma once
#include <QSqlDatabase>
#include <QString>

// A quick check of a data file's structure (every page and index entry read once), so a damaged
// file is found before anyone works on it, not when a list or an edit happens to touch the
// damaged page.

// What the check finds wrong in the file open on db, one problem a line; empty when nothing.
// Throws SqlError when the check could not run for a reason other than damage (a lock).
QString DataFileDamage(const QSqlDatabase &db);

// The same for a data file that is not open here (a backup checks its source with it). A file
// that cannot be checked at all for another reason (missing, locked) gives an empty text: what
// reads it next reports that.
QString DataFileDamage(const QString &path);
