#pragma once
#include <QString>

// Small file and text chores shared by the whole program. Paths use '/' as separator.

// Writes Text as UTF-16LE preceded by the byte-order mark FF FE; no line break is added.
// Throws std::runtime_error when the file cannot be written.
void SaveTextFileUTF16(const QString &FileName, const QString &Text);
// The whole file as UTF-16LE; a leading FF FE is skipped (no other mark is recognised).
// Empty when the file does not exist; throws std::runtime_error when it exists but cannot be read.
QString LoadTextFileUTF16(const QString &FileName);
// Creates the file holding only FF FE when it does not exist; never throws.
void EnsureUnicodeTextFile(const QString &FileName);

// S with '/' appended unless S is empty or already ends with '/'.
QString AddTrailingBackslash(const QString &S);
// True when the file exists and is read-only, cannot be opened for reading and writing, or another
// holder has a flock on it. Not for a data file this process has open: closing the probe's
// descriptor would drop the process's own (SQLite's) POSIX locks on that file.
bool IsFileInUse(const QString &FileName);
// The name after the last '/' without its last extension ("/data/backup.old.qmz" -> "backup.old").
QString ExtractBareFileName(const QString &Path);
// The temporary folder with a trailing '/'.
QString GetTempFolder();

// Head := text before the first Ch, S := text after it; without Ch: Head := S, S := "".
void SplitAtChar(QString &S, QChar Ch, QString &Head);
// Token := S up to the first character whose lower-case form is in Delims (given in lower case);
// the token and that delimiter leave S. Without a delimiter: Token := S, S := "".
void TakeToken(QString &S, const QString &Delims, QString &Token);
// Removes one trailing ']' and then one leading '['.
QString StripBrackets(const QString &S);

// Drops keystrokes queued while a dialog was busy, so they do not reach the window behind it.
void FlushKeyboardMessages();
// The same, this many times over (a dialog or a browser that starts slowly leaves more behind).
void FlushKeyboardMessages(int times);
// Gives memory back to the system after a dialog closed. Runs no events: it is called inside
// command handlers, and what waits runs once the handler returned.
void TrimWorkingSet();
