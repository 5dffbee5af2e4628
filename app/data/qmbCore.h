#pragma once
#include "platform/sql/Currency.h"

#include <QSqlDatabase>
#include <QString>

// Small services the whole time-billing side shares: record numbers, folders, the settings file
// path, work-time texts, cent rounding, hot-key conversion and two system probes.

// The next iCode for tableKey ("Project", "Task", "Period", "Customer", "Category"; priorities use
// "Category" too). A reusable number listed in dbQmserial2 (smallest first) goes before the counter
// of dbQmserial1; a missing counter row starts at 1. A number already used in the key's table is
// never handed out: it is skipped. Numbers stay within 32 bits: when none is left the table is full
// and SqlError says so. Runs in its own savepoint; throws SqlError on database errors.
constexpr qint64 kMaxRecordNumber = 2147483647;
qint64 NextRecordNumber(const QSqlDatabase &db, const QString &tableKey, const QString &description);
// Lists a number NextRecordNumber handed out for a row that was never stored, so that it is handed
// out again first. Throws SqlError.
void GiveBackRecordNumber(const QSqlDatabase &db, const QString &tableKey, qint64 code);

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

// A duration in days as "26h:5m:0s": whole hours (not wrapped), minutes, seconds; milliseconds
// rounded first, then dropped. Meant for values of 0 and more.
QString WorkTimeText(double value);

// Whole cents, halves away from zero (1.2350 -> 1.24, -1.2350 -> -1.24).
Currency RoundToCents(Currency value);

// A stored shortcut value (virtual key in the low byte, Shift 0x2000, Ctrl 0x4000, Alt 0x8000) as
// key and hot-key modifier bits (Alt 1, Ctrl 2, Shift 4).
void ShortCutToHotKey(quint16 shortCut, quint16 &key, int &modifiers);

// True when a file can be written twice into folder. Probes with a file of its own unique name and
// removes it; never touches an existing file. Never throws.
bool IsFolderWritable(const QString &folder);

// True when the system reports a network interface that is up and not a loopback. Never throws.
bool IsInternetConnected();
