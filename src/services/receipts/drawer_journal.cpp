#include "drawer_journal.h"

#include "services/local_database_sql.h"

namespace drawerjournal {

QCoro::Task<void> recordOpening(LocalDatabase& database, const QString& userName,
                                std::chrono::system_clock::time_point openedAt,
                                const QString& reason) {
    SqlStatement insert{
        "INSERT INTO drawer_journal (opened_at, user_name, reason) VALUES (?, ?, ?)",
        {localsql::formatTimestamp(openedAt), userName.toStdString(), reason.toStdString()}};
    DatabaseWorker* worker = co_await database.instance();
    co_await worker->run(
        [insert = std::move(insert)](SqliteConnection& db) { db.execute(insert); });
}

} // namespace drawerjournal
