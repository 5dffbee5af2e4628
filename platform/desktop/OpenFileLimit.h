#pragma once
#include <QtGlobal>

// The number of files the process may hold open. A batch of copies holds one open file per
// copy that waits for its flush, and the default soft limit (often 1,024) would cut batches
// short, so the program raises it once at start, as far as the hard limit allows.
//
// That limit is the program's own: a program it starts (a browser, xdg-open, a desktop tool)
// gets the limit the user started this program with.
namespace OpenFileLimit {

// The limit a batch of copies is sized for.
constexpr qint64 kWanted = 16384;

// Raises the soft limit to wanted, or to the hard limit when that is lower; a higher soft limit
// stays as it is. Returns the soft limit in force afterwards (-1 when unknown, -2 unlimited).
// Once raised, every child made by fork() (Qt starts detached programs, the ones QDesktopServices
// opens among them, that way) gets the limit from before back.
qint64 raise(qint64 wanted = kWanted);

// The soft limit in force (-1 when unknown, -2 unlimited).
qint64 current();

// Puts back the limit from before raise() (nothing when it raised nothing). For a child process
// before it runs another program: QProcess::start makes its child without fork handlers, so
// each QProcess we start takes this as its child process modifier. Async-signal-safe.
void restoreInChild();

} // namespace OpenFileLimit
