#pragma once

#include "features/inventory/inventory_page_state.h"
#include "run_task.h"
#include "services/local_database.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <nlohmann/json.hpp>

// A product record as stored locally and sent by the server.
inline nlohmann::ordered_json stockProduct(const std::string& id, const std::string& name,
                                           double stock, double lowStockLevel,
                                           double costPrice = 1000, long long version = 1) {
    return {{"id", id},
            {"name", name},
            {"sku", "SKU-" + id},
            {"barcode", nullptr},
            {"selling_price", 1500.0},
            {"cost_price", costPrice},
            {"stock_quantity", stock},
            {"low_stock_level", lowStockLevel},
            {"is_active", true},
            {"version", version},
            {"updated_at", "2024-05-01T09:30:00Z"}};
}

// The stock area's state on a fresh database file of its own (no server, no sync unless set).
struct InventoryFixture {
    using Json = nlohmann::ordered_json;

    InventoryFixture() : database(folder.path()) {
        state.setDatabase(&database);
        state.start();
    }

    // Stores the products and waits for the read their change announcement starts, so no read
    // of an earlier write lands during a later check.
    void store(const std::vector<Json>& products) {
        DatabaseBatch batch;
        for (const Json& product : products) {
            batch.upsertProduct(product);
        }
        settle();
        QSignalSpy loaded(&state, &InventoryPageState::productsLoaded);
        runTask(database.transaction(std::move(batch)));
        QTRY_VERIFY(loaded.count() > 0);
    }
    // Waits for every read started so far (the database serves them in order) and reads again.
    void settle() { runTask(state.load()); }

    std::vector<Json> outbox() { return runTask(database.pendingOperations()); }
    std::optional<Json> storedProduct(const std::string& id) {
        for (const Json& product : runTask(database.products())) {
            if (product["id"] == id) {
                return product;
            }
        }
        return std::nullopt;
    }
    QStringList visibleNames() {
        QStringList names;
        for (const ProductRow& row : state.visibleProducts()->rows()) {
            names << row.name;
        }
        return names;
    }
    QStringList segmentLabels() const {
        QStringList labels;
        for (const SegmentEntry& segment : state.filterSegments()) {
            labels << segment.label;
        }
        return labels;
    }
    QStringList metricValues() const {
        QStringList values;
        for (const MetricTile& metric : state.metrics()) {
            values << metric.value;
        }
        return values;
    }

    QTemporaryDir folder;
    LocalDatabase database;
    InventoryPageState state;
};
