/*
 * Adds date functions to an open SQLite connection by handing C callbacks to the library.
 * registerSqlFunctions takes the raw handle out of Qt's driver and registers each callback on it,
 * so every new connection needs its own call. SQLite then runs the callbacks while it evaluates a
 * statement, and the four date parts share one callback, told apart by their user data.
 */
#include "platform/sql/SqlFunctions.h"

#include "platform/sql/OleDate.h"
#include "platform/sql/ProgramClock.h"

#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

namespace {

void sqlNow(sqlite3_context *ctx, int, sqlite3_value **)
{
    sqlite3_result_double(ctx, ProgramClock::storedNow());
}

enum DatePart { PartDay, PartMonth, PartYear, PartWeekDay };

void sqlDatePart(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    // Tested first because sqlite3_value_double reads NULL as 0.0, a number like any other.
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QDate date = fromOleDate(sqlite3_value_double(argv[0])).date();
    if (!date.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    int value = 0;
    switch (*static_cast<DatePart *>(sqlite3_user_data(ctx))) {
    case PartDay: value = date.day(); break;
    case PartMonth: value = date.month(); break;
    case PartYear: value = date.year(); break;
    // Sunday: 7 % 7 + 1 = 1; Monday: 1 % 7 + 1 = 2; Saturday: 6 % 7 + 1 = 7.
    case PartWeekDay: value = date.dayOfWeek() % 7 + 1; break;   // Qt: Monday 1 .. Sunday 7
    }
    sqlite3_result_int(ctx, value);
}

sqlite3 *handleOf(const QSqlDatabase &db)
{
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    // The type name is checked because the cast below reads the variant's raw bytes as a sqlite3
    // pointer.
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

} // namespace

bool registerSqlFunctions(const QSqlDatabase &db)
{
    sqlite3 *handle = handleOf(db);
    if (!handle)
        return false;
    // Static, since SQLite keeps the pointers to these elements and sqlDatePart reads through them
    // long after this call returns. The order must match names.
    static DatePart parts[] = {PartDay, PartMonth, PartYear, PartWeekDay};
    static const char *names[] = {"Day", "Month", "Year", "WeekDay"};
    // Now() must not be marked deterministic: it changes between statements.
    bool ok = sqlite3_create_function_v2(handle, "Now", 0, SQLITE_UTF8, nullptr, sqlNow, nullptr,
                                         nullptr, nullptr) == SQLITE_OK;
    // After one failure the rest are skipped, but functions already registered stay.
    for (int i = 0; i < 4; ++i)
        ok = ok && sqlite3_create_function_v2(handle, names[i], 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC,
                                              &parts[i], sqlDatePart, nullptr, nullptr,
                                              nullptr) == SQLITE_OK;
    return ok;
}
