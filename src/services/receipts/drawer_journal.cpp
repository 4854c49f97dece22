/*
 * Writes drawer openings to the local database, one row for each call. The statement is built
 * first, then run on the database worker once the coroutine has it.
 */
#include "drawer_journal.h"

#include "services/local_database_sql.h"

namespace drawerjournal {

namespace {

// Built outside the coroutine: g++ 12 destroys the braced list's temporaries twice inside one.
SqlStatement insertOpening(const QString& userName, std::chrono::system_clock::time_point openedAt,
                           const QString& reason) {
    return {"INSERT INTO drawer_journal (opened_at, user_name, reason) VALUES (?, ?, ?)",
            {localsql::formatTimestamp(openedAt), userName.toStdString(), reason.toStdString()}};
}

} // namespace

QCoro::Task<void> recordOpening(LocalDatabase& database, const QString& userName,
                                std::chrono::system_clock::time_point openedAt,
                                const QString& reason) {
    // The text is copied into the statement before the first co_await, since userName and reason
    // are references that may not outlive a suspension.
    auto job = [insert = insertOpening(userName, openedAt, reason)](SqliteConnection& db) {
        db.execute(insert);
    };
    DatabaseWorker* worker = co_await database.instance();
    co_await worker->run(std::move(job));
}

} // namespace drawerjournal
