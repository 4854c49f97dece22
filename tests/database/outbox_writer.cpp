// Child of the crash-safety test: writes to the local database in FOLDER without end, alternating a
// single queued operation and a sale-like transaction (operation "sale-TAG" and the three products
// "pTAG-0..2"), and prints "W <operation id>" once each write has been acknowledged.
#include "services/local_database.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>

namespace {

using Json = nlohmann::ordered_json;

Json product(const std::string& id, int version) {
    return Json{{"id", id},
                {"name", "Item " + id},
                {"sku", id},
                {"barcode", nullptr},
                {"selling_price", 10.0},
                {"cost_price", 5.0},
                {"stock_quantity", 1.0},
                {"low_stock_level", 0.0},
                {"is_active", true},
                {"version", version},
                {"updated_at", "2024-05-01T09:30:00Z"}};
}

void report(const QString& operationId) {
    std::printf("W %s\n", qPrintable(operationId));
    std::fflush(stdout);
}

QCoro::Task<void> writeForever(LocalDatabase& db) {
    // Identifiers carry the process id, so a later run on the same file makes new ones.
    const QString run = QString::number(QCoreApplication::applicationPid());
    for (int i = 0;; ++i) {
        const QString tag = run + "-" + QString::number(i);
        if (i % 2 == 0) {
            const QString id = "adjust-" + tag;
            Json payload = Json::object();
            payload["external_id"] = id.toStdString();
            const QString type = QStringLiteral("inventory.adjust");
            co_await db.queueOperation(id, type, std::move(payload));
            report(id);
        } else {
            const QString id = "sale-" + tag;
            DatabaseBatch sale;
            sale.queueOperation(id, "sale.create", Json{{"external_id", id.toStdString()}});
            for (int k = 0; k < 3; ++k) {
                sale.upsertProduct(product("p" + tag.toStdString() + "-" + std::to_string(k), i));
            }
            co_await db.transaction(std::move(sale));
            report(id);
        }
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
