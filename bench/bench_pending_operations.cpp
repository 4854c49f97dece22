// The "Waiting to sync" list with a long outbox (a shop offline for days, or a stocktake recorded
// offline): reading every outbox row with its payload, looking up the adjusted products' names,
// handing the rows to the list's model, as PendingOperationsState::reload does, and the lines of
// the first screenful of rows that a view asks for.
//
//   bench_pending_operations [operations] [products]      (defaults 20000 and 50000; half of the
//                                                          operations are 3-line sales, half
//                                                          adjustments of distinct products)
#include "bench_support.h"
#include "run_task.h"
#include "services/local_database.h"
#include "shell/pending_operation_list_model.h"

#include <QCoreApplication>
#include <QHash>
#include <QTemporaryDir>
#include <QUuid>
#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;

void fill(LocalDatabase& db, int products, int operations) {
    for (int from = 0; from < products; from += 10000) {
        DatabaseBatch batch;
        for (int n = from; n < std::min(products, from + 10000); ++n) {
            batch.upsertProduct(benchProduct(n));
        }
        runTask(db.transaction(std::move(batch)));
    }
    DatabaseBatch outbox;
    for (int n = 0; n < operations; ++n) {
        const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
        Json payload;
        if (n % 2 == 0) {
            Json items = Json::array();
            for (int line = 0; line < 3; ++line) {
                items.push_back({{"product_id", "bench-" + std::to_string((n + line) % products)},
                                 {"quantity", 1.0 + line},
                                 {"unit_price", 1500.0}});
            }
            payload = {{"external_id", id},
                       {"items", items},
                       {"discount", 0},
                       {"payment_method", "cash"},
                       {"client_created_at", "2026-05-01T09:30:00.001Z"}};
        } else {
            payload = {{"external_id", id},
                       {"product_id", "bench-" + std::to_string(n % products)},
                       {"quantity_delta", -2.0},
                       {"movement_type", "removed"},
                       {"reason", "counted"}};
        }
        outbox.queueOperation(QString::fromStdString(id),
                              QString::fromLatin1(n % 2 == 0 ? "sale.create" : "inventory.adjust"),
                              payload);
    }
    runTask(db.transaction(std::move(outbox)));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int operations = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int products = argc > 2 ? std::max(1, std::atoi(argv[2])) : 50000;
    QTemporaryDir dir;
    LocalDatabase db(dir.path());
    fill(db, products, operations);

    PendingOperationListModel model;
    std::vector<double> readMs;
    std::vector<double> namesMs;
    std::vector<double> linesMs;
    qsizetype adjusted = 0;
    const double totalMs = medianMs(7, [&] {
        QElapsedTimer timer;
        timer.start();
        std::vector<OutboxRow> rows = runTask(db.outboxRows());
        readMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        const QStringList ids = pendingops::adjustedProductIds(rows);
        adjusted = ids.size();
        QHash<QString, QString> names;
        for (const ProductRow& product : runTask(db.productRowsWithIds(ids))) {
            names.insert(product.id, product.name);
        }
        namesMs.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        model.setRows(std::move(rows), std::move(names));
        // What a view in a window of ordinary height asks for: the first screenful of rows.
        for (int row = 0; row < std::min(model.count(), 20); ++row) {
            for (int role = PendingOperationListModel::OperationIdRole;
                 role <= PendingOperationListModel::AccessibleTextRole; ++role) {
                model.data(model.index(row), role);
            }
        }
        linesMs.push_back(double(timer.nsecsElapsed()) / 1e6);
    });
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values[values.size() / 2];
    };
    std::printf("%d outbox operations, %d products; medians of 7\n", model.count(), products);
    std::printf("read the outbox (worker, payloads parsed there): %.1f ms\n", median(readMs));
    std::printf("names of %lld adjusted products: %.1f ms\n", static_cast<long long>(adjusted),
                median(namesMs));
    std::printf("model and the first screenful of lines on the UI thread: %.1f ms\n",
                median(linesMs));
    std::printf("whole reload: %.1f ms; peak memory %.0f MiB\n", totalMs, peakMemoryMiB());
    return 0;
}
