#pragma once

#include "services/database_batch.h"

#include <QString>
#include <chrono>
#include <nlohmann/json.hpp>
#include <vector>

// What a cash sale at the counter records: the `sale.create` payload for the server and the one
// local transaction that queues it and lowers the stock of every sold product.
namespace cashsale {

inline constexpr const char* operationType = "sale.create";

struct Line {
    QString productId;
    double quantity = 0;
    double unitPrice = 0;
};

// The payload, keys in the order the server documents: external_id, items (product_id,
// quantity, unit_price; quantities and prices always written as reals, 2.0), discount 0,
// payment_method "cash", client_created_at in the outbox's UTC time stamp form; then the added
// receipt_number, the till's number printed on the receipt (see services/receipt_number.h).
nlohmann::ordered_json payload(const QString& saleId, const QString& receiptNumber,
                               const std::vector<Line>& lines,
                               std::chrono::system_clock::time_point createdAt);

// The outbox operation (its id is the sale's external_id) and, for every line, the product's
// stored stock lowered by the quantity and its stored version raised, as one batch: a crash or a
// failing write leaves the sale whole or absent. The receipt number comes from
// LocalDatabase::reserveReceiptNumber.
DatabaseBatch batch(const QString& saleId, const QString& receiptNumber,
                    const std::vector<Line>& lines,
                    std::chrono::system_clock::time_point createdAt);

} // namespace cashsale
