// Local database figures: listing and searching products at 10,000 and 50,000 rows, and writing a
// 20-line sale in one transaction.
#include "bench_support.h"
#include "run_task.h"
#include "services/local_database.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>

using Json = nlohmann::ordered_json;

namespace {

// Writes products from up to but not including to, all in one transaction, so a later call can
// extend the same database by starting where the last one ended.
void fill(LocalDatabase& db, int from, int to) {
    DatabaseBatch batch;
    for (int n = from; n < to; ++n) {
        batch.upsertProduct(benchProduct(n));
    }
    runTask(db.transaction(std::move(batch)));
}

void listing(LocalDatabase& db, int rows) {
    size_t all = 0;
    size_t found = 0;
    const double plain = medianMs(9, [&] { all = runTask(db.products()).size(); });
    const double search = medianMs(9, [&] { found = runTask(db.products("uct 12")).size(); });
    // Overwrites the count from the name search, so the found figure printed belongs to the
    // barcode search alone.
    const double barcode = medianMs(9, [&] { found = runTask(db.products("6000000012")).size(); });
    std::printf("products, %d rows: list %.1f ms (%zu active), search \"uct 12\" %.1f ms, "
                "search barcode digits %.1f ms (%zu found)\n",
                rows, plain, all, search, barcode, found);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    LocalDatabase db(dir.path());

    fill(db, 0, 10000);
    listing(db, 10000);
    // Adds only numbers 10000 to 49999; with the first fill that makes 50,000 rows for the second
    // listing.
    fill(db, 10000, 50000);
    listing(db, 50000);

    // The time covers building the JSON and the batch as well as the transaction. The batch is
    // moved away at the end, so each run makes a new one, with a fresh id.
    const double sale = medianMs(51, [&] {
        DatabaseBatch batch;
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        Json items = Json::array();
        for (int line = 0; line < 20; ++line) {
            // Steps of 101 give 20 different products, numbers 0 to 1919, all stored by the first
            // fill. Each is generated afresh, so every run writes the same lowered stock and
            // raised version.
            Json product = benchProduct(line * 101);
            product["stock_quantity"] = product["stock_quantity"].get<double>() - 1;
            product["version"] = product["version"].get<int>() + 1;
            batch.upsertProduct(product);
            items.push_back(
                {{"product_id", product["id"]}, {"quantity", 1.0}, {"unit_price", 1000.0}});
        }
        batch.queueOperation(id, "sale.create",
                             Json{{"external_id", id.toStdString()}, {"items", items}});
        runTask(db.transaction(std::move(batch)));
    });
    std::printf(
        "sale of 20 lines in one transaction (outbox + 20 products, WAL, synchronous FULL): "
        "%.2f ms median of 51\n",
        sale);
    return 0;
}
