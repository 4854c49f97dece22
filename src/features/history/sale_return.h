#pragma once

#include "return_arithmetic.h"
#include "services/database_batch.h"

#include <QString>
#include <chrono>
#include <nlohmann/json.hpp>

// What a return at the counter records: the `sale.return` payload for the server and the one local
// transaction that queues it, puts the stock back and writes it to the sales journal.
namespace salereturn {

inline constexpr const char* operationType = "sale.return";

struct Request {
    QString returnId;      // the return's own external_id
    QString receiptNumber; // the return's receipt number, reserved like a sale's
    QString reason;
    QString cashier;
    std::chrono::system_clock::time_point createdAt;
};

// Keys in order: external_id, sale_id, items (product_id, quantity, unit_price, refund),
// refund_total, payments (method, amount, reference), reason, client_created_at, receipt_number.
nlohmann::ordered_json payload(const Request& request, const Sale& sale, const Refund& refund,
                               const std::vector<Tender>& tenders);

// The queued operation, every returned product's stock raised, and the journal entry, as one
// batch: the return is whole or absent.
DatabaseBatch batch(const Request& request, const Sale& sale, const Refund& refund,
                    const std::vector<Tender>& tenders);

} // namespace salereturn
