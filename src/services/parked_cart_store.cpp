#include "parked_cart_store.h"

#include "services/local_database_sql.h"

namespace parkedcartstore {

// Statements are built before each coroutine first suspends, inside the jobs' captures: the
// arguments are read at once, and g++ 12 mishandles braced temporaries inside a coroutine.

QCoro::Task<std::vector<ParkedCartRow>> list(LocalDatabase& database) {
    auto job = [](SqliteConnection& db) {
        return localsql::readParkedCarts(db, localsql::parkedCarts());
    };
    DatabaseWorker* worker = co_await database.instance();
    co_return co_await worker->run(std::move(job));
}

QCoro::Task<void> park(LocalDatabase& database, const ParkedCartRow& parked) {
    auto job = [insert = localsql::parkCart(parked)](SqliteConnection& db) {
        db.execute(insert);
    };
    DatabaseWorker* worker = co_await database.instance();
    co_await worker->run(std::move(job));
}

QCoro::Task<std::optional<ParkedCartRow>> take(LocalDatabase& database, const QString& id) {
    auto job = [read = localsql::parkedCart(id),
                remove = localsql::removeParkedCart(id)](SqliteConnection& db) {
        std::optional<ParkedCartRow> taken;
        db.inTransaction([&] {
            std::vector<ParkedCartRow> rows = localsql::readParkedCarts(db, read);
            if (!rows.empty()) {
                db.execute(remove);
                taken = std::move(rows.front());
            }
        });
        return taken;
    };
    DatabaseWorker* worker = co_await database.instance();
    co_return co_await worker->run(std::move(job));
}

QCoro::Task<void> remove(LocalDatabase& database, const QString& id) {
    auto job = [statement = localsql::removeParkedCart(id)](SqliteConnection& db) {
        db.execute(statement);
    };
    DatabaseWorker* worker = co_await database.instance();
    co_await worker->run(std::move(job));
}

} // namespace parkedcartstore
