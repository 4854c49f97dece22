#include "parked_cart_store.h"

#include "services/local_database_sql.h"

#include <QPointer>

namespace parkedcartstore {

namespace {

// The open database's worker. The database may go while it opens (the root going at the end of
// the program): the operation then fails instead of posting to a worker that is no more.
QCoro::Task<DatabaseWorker*> workerOf(LocalDatabase& database) {
    QPointer<LocalDatabase> alive(&database);
    DatabaseWorker* worker = co_await database.instance();
    if (!alive || !worker) {
        throw DatabaseError("The local database was closed", 21);
    }
    co_return worker;
}

} // namespace

// Statements are built before each coroutine first suspends, inside the jobs' captures: the
// arguments are read at once, and g++ 12 mishandles braced temporaries inside a coroutine.

QCoro::Task<std::vector<ParkedCartRow>> list(LocalDatabase& database) {
    auto job = [](SqliteConnection& db) {
        return localsql::readParkedCarts(db, localsql::parkedCarts());
    };
    DatabaseWorker* worker = co_await workerOf(database);
    co_return co_await worker->run(std::move(job));
}

QCoro::Task<void> park(LocalDatabase& database, const ParkedCartRow& parked) {
    auto job = [insert = localsql::parkCart(parked)](SqliteConnection& db) {
        db.execute(insert);
    };
    DatabaseWorker* worker = co_await workerOf(database);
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
    DatabaseWorker* worker = co_await workerOf(database);
    co_return co_await worker->run(std::move(job));
}

QCoro::Task<void> remove(LocalDatabase& database, const QString& id) {
    auto job = [statement = localsql::removeParkedCart(id)](SqliteConnection& db) {
        db.execute(statement);
    };
    DatabaseWorker* worker = co_await workerOf(database);
    co_await worker->run(std::move(job));
}

} // namespace parkedcartstore
