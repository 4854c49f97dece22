#pragma once

#include "features/pos/pos_page_state.h"
#include "run_task.h"
#include "services/local_database.h"

#include <QTemporaryDir>
#include <initializer_list>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

// A Sell area's state on a fresh database file holding the given products, loaded.
struct PosFixture {
    using Json = nlohmann::ordered_json;

    // A product record as the local table holds it.
    static Json product(const std::string& id, const std::string& name, double price, double stock,
                        int version = 1) {
        return Json{{"id", id},
                    {"name", name},
                    {"sku", "SKU-" + id},
                    {"barcode", nullptr},
                    {"selling_price", price},
                    {"cost_price", price * 0.8},
                    {"stock_quantity", stock},
                    {"low_stock_level", 2.0},
                    {"is_active", true},
                    {"version", version},
                    {"updated_at", "2024-05-01T09:30:00Z"}};
    }

    // The same with a barcode.
    static Json product(const std::string& id, const std::string& name, double price, double stock,
                        const std::string& barcode) {
        Json p = product(id, name, price, stock);
        p["barcode"] = barcode;
        return p;
    }

    PosFixture(std::initializer_list<Json> products)
        : PosFixture(std::vector<Json>(products.begin(), products.end())) {}
    explicit PosFixture(const std::vector<Json>& products) : database(folder.path()) {
        for (const Json& p : products) {
            runTask(database.upsertProduct(p));
        }
        state.setDatabase(&database);
        runTask(state.load());
    }

    // Taps the product's tile `times` times; how many of them added a unit.
    int tap(const QString& id, int times = 1) {
        int added = 0;
        for (int i = 0; i < times; ++i) {
            added += state.addToCart(id) ? 1 : 0;
        }
        return added;
    }

    // SQL on the database's own connection.
    std::vector<Json> query(const std::string& sql) {
        DatabaseWorker* worker = runTask(database.instance());
        return runTask(worker->run([sql](SqliteConnection& c) { return c.query({sql, {}}); }));
    }
    void exec(const std::string& sql) {
        DatabaseWorker* worker = runTask(database.instance());
        runTask(worker->run([sql](SqliteConnection& c) { c.exec(sql); }));
    }
    Json stored(const std::string& id) {
        return query("SELECT * FROM products WHERE id = '" + id + "'").front();
    }
    // The payload of the one queued operation.
    Json queuedPayload() {
        const auto outbox = query("SELECT payload_json FROM outbox");
        return outbox.size() == 1 ? Json::parse(outbox.front()["payload_json"].get<std::string>())
                                  : Json();
    }

    QTemporaryDir folder;
    LocalDatabase database;
    PosPageState state;
};
