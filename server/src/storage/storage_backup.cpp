#include "storage/storage.h"
#include "storage/storage_rows.h"

namespace ostrel::server {
namespace {

std::int64_t lastEventCursor(Connection& db) {
    auto query = db.prepare("SELECT seq FROM sqlite_sequence WHERE name = 'events'");
    return query.next() ? query.integer(0) : 0;
}

} // namespace

void Storage::backupInto(const std::string& path) {
    read([&](Connection& db) { db.backupInto(path); });
}

void Storage::restoreFrom(const std::string& path) {
    std::lock_guard lock(pool_.writeMutex());
    auto db = pool_.acquire();
    std::int64_t cursorBefore = lastEventCursor(*db);
    // The backup API runs its own write transaction on the destination, so none of ours.
    db->restoreFrom(path);
    // Tills have pulled the feed up to cursors the older feed never reached. The feed goes on
    // after the highest cursor given out, and every product is announced again there, so each
    // till takes the restored catalogue and stock from its own cursor on.
    inTransaction(*db, [&] {
        if (lastEventCursor(*db) < cursorBefore) {
            db->prepare("DELETE FROM sqlite_sequence WHERE name = 'events'").run();
            db->prepare("INSERT INTO sqlite_sequence (name, seq) VALUES ('events', ?)")
                .with(cursorBefore)
                .run();
        }
        std::vector<Json> products;
        {
            auto query = db->prepare(std::string("SELECT ") + rows::productColumns +
                                     " FROM products ORDER BY sku");
            while (query.next())
                products.push_back(rows::product(query));
        }
        for (const Json& product : products)
            rows::appendEvent(*db, "product", product.at("id").get<std::string>(), "updated",
                              product);
    });
}

} // namespace ostrel::server
