// Child of the crash-safety test: writes to the local database in FOLDER without end, alternating
// a single queued operation and a real cash checkout through the Sell area's state (two lines of
// the shop's products, see shopStock); every second checkout is followed by a return of one unit
// of its first line. Prints "W <operation id>" once a queued operation has been acknowledged, "S"
// once a checkout has completed and "R" once a return has.
#include "features/history/return_recorder.h"
#include "features/pos/pos_page_state.h"
#include "services/local_database.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;

// The shop the checkouts sell from, stored once per file: six products with a stock that never
// runs out, all at version 1.
constexpr int shopSize = 6;
constexpr double shopStock = 1e6;

QCoro::Task<void> stockShopOnce(LocalDatabase& db) {
    const QString allProducts;
    if (!(co_await db.productRows(allProducts)).empty()) {
        co_return;
    }
    DatabaseBatch shop;
    for (int k = 0; k < shopSize; ++k) {
        const std::string id = "shop-" + std::to_string(k);
        shop.upsertProduct(Json{{"id", id},
                                {"name", "Item " + std::to_string(k)},
                                {"sku", id},
                                {"barcode", nullptr},
                                {"selling_price", 1000.0 + k},
                                {"cost_price", 500.0},
                                {"stock_quantity", shopStock},
                                {"low_stock_level", 0.0},
                                {"is_active", true},
                                {"version", 1},
                                {"updated_at", "2024-05-01T09:30:00Z"}});
    }
    co_await db.transaction(std::move(shop));
}

// One unit of the first line of the sale with this receipt number comes back.
QCoro::Task<void> returnOneUnit(LocalDatabase& db, const QString& receiptNumber) {
    salejournal::Query query;
    query.receipt = receiptNumber;
    const std::vector<salejournal::Summary> found = co_await salejournal::search(db, query);
    const std::optional<salejournal::Entry> sale = co_await salejournal::entry(db, found.at(0).id);
    salereturn::ReturnOrder order;
    order.saleId = sale->id;
    order.quantities.assign(sale->lines.size(), 0.0);
    order.quantities.front() = 1;
    order.reason = QStringLiteral("crash test");
    if (!co_await salereturn::recordReturn(&db, order, std::chrono::system_clock::now())) {
        throw std::runtime_error("the return was refused");
    }
}

QCoro::Task<void> writeForever(LocalDatabase& db) {
    co_await stockShopOnce(db);
    PosPageState counter;
    counter.setDatabase(&db);
    co_await counter.load();
    // Identifiers carry the process id, so a later run on the same file makes new ones.
    const QString run = QString::number(QCoreApplication::applicationPid());
    for (int i = 0;; ++i) {
        if (i % 2 == 0) {
            const QString id = "adjust-" + run + "-" + QString::number(i);
            Json payload = Json::object();
            payload["external_id"] = id.toStdString();
            const QString type = QStringLiteral("inventory.adjust");
            co_await db.queueOperation(id, type, std::move(payload));
            std::printf("W %s\n", qPrintable(id));
        } else {
            const auto& rows = counter.products()->rows();
            counter.addToCart(rows[size_t(i) % rows.size()].id);
            for (int unit = 0; unit <= i % 3; ++unit) {
                counter.addToCart(rows[size_t(i + 1) % rows.size()].id);
            }
            co_await counter.checkoutAsync();
            std::printf("S\n");
            if (i % 4 == 3) {
                std::fflush(stdout);
                co_await returnOneUnit(db, counter.lastReceiptNumber());
                std::printf("R\n");
            }
        }
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: outbox_writer FOLDER\n");
        return 2;
    }
    LocalDatabase db(QString::fromLocal8Bit(argv[1]));
    QTimer::singleShot(0, [&db] {
        [](LocalDatabase& d) -> QCoro::Task<void> {
            try {
                co_await writeForever(d);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "outbox_writer: %s\n", e.what());
                QCoreApplication::exit(1);
            }
        }(db);
    });
    return app.exec();
}
