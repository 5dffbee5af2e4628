#pragma once
#include <QSqlDatabase>

// Registers the functions the program's SQL uses on an open SQLite connection:
//   Now()          the program's clock as an OLE date (so Start's SQL and Stop's parameter agree)
//   Day(d), Month(d), Year(d), WeekDay(d)   parts of an OLE date; WeekDay counts Sunday as 1
// A NULL argument gives NULL. Returns false when the connection is not an open SQLite one.
bool registerSqlFunctions(const QSqlDatabase &db);
