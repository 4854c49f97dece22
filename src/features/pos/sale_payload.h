#pragma once

#include "cash_sale.h"
#include "services/database_batch.h"
#include "tenders.h"

#include <QString>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

// The `sale.create` payload of any sale at the counter: tenders, line and sale discounts, and who
// gave and approved the discounts. An all-cash sale without a discount is written exactly as the
// cash checkout writes it (see cash_sale.h); every other sale adds, after its receipt number, the
// payments (method, amount, reference), the cash received, and with a discount the names of who
// gave it and who approved it beyond the cashier's limit (null when within it).
namespace salepayload {

struct Line {
    QString productId;
    double quantity = 0;
    double unitPrice = 0;
    double discount = 0; // an amount of money, already in the money rule
};

struct Sale {
    QString saleId;
    QString receiptNumber;
    std::vector<Line> lines;
    double discount = 0; // the sale discount, an amount of money
    tenders::Settlement settlement;
    QString discountGivenBy;
    std::optional<QString> discountApprovedBy;
    std::chrono::system_clock::time_point createdAt;

    bool hasDiscount() const;
    // Cash alone (no tender but cash, or none at all) and no discount: the cash checkout's form.
    bool isPlainCash() const;
};

nlohmann::ordered_json payload(const Sale& sale);

// The outbox operation and every line's stock lowered, as one batch (see cashsale::batch).
DatabaseBatch batch(const Sale& sale);

} // namespace salepayload
