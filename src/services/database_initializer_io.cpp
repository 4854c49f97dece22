/*
 * Starts SQLite, then test-opens a database, without ever suspending; a failure of either step is
 * rethrown at co_await.
 */
#include "database_initializer_io.h"

#include <sqlite3.h>
#include <stdexcept>
#include <string>

QCoro::Task<void> initializeLocalDatabase() {
    if (const int rc = sqlite3_initialize(); rc != SQLITE_OK) {
        throw std::runtime_error(std::string("SQLite could not start: ") + sqlite3_errstr(rc));
    }
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // A failed open can still hand back a handle, so close it before checking rc; closing null
    // does nothing.
    sqlite3_close(db);
    if (rc != SQLITE_OK) {
        throw std::runtime_error(std::string("SQLite could not open a database: ") +
                                 sqlite3_errstr(rc));
    }
    co_return;
}
