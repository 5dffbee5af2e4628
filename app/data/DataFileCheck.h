#pragma once
#include <QSqlDatabase>
#include <QString>

#include <future>

// The checks of a data file before anyone works on it: whether it is ours at all, and a quick
// check of its structure (every page and index entry read once), so a damaged file is found
// before an edit happens to touch the damaged page.

// Whether the file open on db is a Quillmark data file: it has every table a data file had before
// the first upgrade step. The open asks before the upgrade touches anything, so a foreign file that
// merely shares some names is never changed; a restore asks before it puts a file in place, so it
// never puts there what the open would refuse. Throws SqlError.
bool HasDataTables(const QSqlDatabase &db);

// What the check finds wrong in the file open on db, one problem a line; empty when nothing.
// Throws SqlError when the check could not run for a reason other than damage (a lock).
QString DataFileDamage(const QSqlDatabase &db);

// The same for a data file that is not open here (a backup checks its source with it). A file
// that cannot be checked at all for another reason (missing, locked) gives an empty text: what
// reads it next reports that.
QString DataFileDamage(const QString &path);

// The check of a file on a worker thread, with a read-only connection of its own, while the
// caller goes on opening the file: at a million periods it costs about as much as the rest of the
// open. The check reads the file as stored and keeps other connections from committing while it
// runs, so the caller takes damage() before it commits anything to the file.
class TDataFileCheck
{
public:
    explicit TDataFileCheck(const QString &path);
    ~TDataFileCheck();   // waits for the check
    TDataFileCheck(const TDataFileCheck &) = delete;
    TDataFileCheck &operator=(const TDataFileCheck &) = delete;

    // Waits for the result: what DataFileDamage(path) gives.
    QString damage();

private:
    std::future<QString> m_result;
};
