#pragma once

// Row helpers shared by the Storage implementation files (not used outside Storage).

#include "common/json_input.h"
#include "storage/database.h"
#include "storage/records.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace ostrel::server::rows {

inline constexpr const char* productColumns =
    "id, name, sku, barcode, selling_price, cost_price, stock_quantity, low_stock_level, "
    "is_active, version, updated_at";

Json product(const Statement& row);
std::optional<Json> loadProduct(Connection& db, const std::string& id);
// Appends one event to the change feed.
void appendEvent(Connection& db, const std::string& entityType, const std::string& entityId,
                 const std::string& action, const Json& payload);
// Adds `delta` to a product's stock, raises its version and records the change in the feed.
// False when there is no such product.
bool changeStock(Connection& db, const std::string& productId, double delta);

// Thrown inside a transaction to roll back everything the operation did so far.
struct Rejection : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A sale as stored: its id and the receipt number it is known by.
struct StoredSale {
    std::int64_t id = 0;
    std::string receiptNumber;
};

// Records a sale with its lines and receipt number: the till's number when it sent one that no
// other sale holds, else the server's own ("R" and the id, at least six digits). Stock is left
// to the caller. Rejects a sale naming an unknown product.
StoredSale insertSale(Connection& db, const Sale& sale, std::optional<std::int64_t> cashier);

inline Json optionalText(const Statement& row, int column) {
    return row.isNull(column) ? Json(nullptr) : Json(row.text(column));
}

} // namespace ostrel::server::rows
