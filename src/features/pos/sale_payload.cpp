/*
 * Turns a finished sale into its outbox payload and the database batch that records it. The batch
 * builds the payload first, which picks one of two forms: plain cash goes to the cash checkout's
 * own writer, anything else is written out here with its payments. Amounts are taken as given;
 * nothing is computed or checked against the total.
 */
#include "sale_payload.h"

#include "services/local_database_sql.h"

#include <algorithm>

namespace salepayload {

bool Sale::hasDiscount() const {
    return discount != 0 ||
           std::any_of(lines.begin(), lines.end(), [](const Line& l) { return l.discount != 0; });
}

bool Sale::isPlainCash() const {
    // With no payments all_of is true, so an undiscounted sale without tenders also counts as
    // plain cash.
    return !hasDiscount() &&
           std::all_of(settlement.payments.begin(), settlement.payments.end(),
                       [](const tenders::Payment& p) { return p.method == tenders::cash; });
}

nlohmann::ordered_json payload(const Sale& sale) {
    using Json = nlohmann::ordered_json;
    if (sale.isPlainCash()) {
        std::vector<cashsale::Line> lines;
        for (const Line& line : sale.lines) {
            // The line's discount can be left out because isPlainCash has already found each one
            // to be 0. The settlement is not passed on either, so this form carries no cash
            // received from it.
            lines.push_back({line.productId, line.quantity, line.unitPrice});
        }
        return cashsale::payload(sale.saleId, sale.receiptNumber, lines, sale.createdAt);
    }
    Json items = Json::array();
    for (const Line& line : sale.lines) {
        Json item{{"product_id", line.productId.toStdString()},
                  {"quantity", double(line.quantity)},
                  {"unit_price", double(line.unitPrice)}};
        if (line.discount != 0) {
            item["discount"] = double(line.discount);
        }
        items.push_back(std::move(item));
    }
    Json payments = Json::array();
    for (const tenders::Payment& payment : sale.settlement.payments) {
        payments.push_back(Json{{"method", payment.method.toStdString()},
                                {"amount", double(payment.amount)},
                                {"reference", payment.reference.toStdString()}});
    }
    // An ordered_json writes its keys in the order they are inserted, so moving an entry changes
    // the text. Without a sale discount the integer 0 is written, where a double would give 0.0.
    Json json{{"external_id", sale.saleId.toStdString()},
              {"items", std::move(items)},
              {"discount", sale.discount != 0 ? Json(double(sale.discount)) : Json(0)},
              {"payment_method", sale.settlement.paymentMethod().toStdString()},
              {"client_created_at", localsql::formatTimestamp(sale.createdAt)},
              {"receipt_number", sale.receiptNumber.toStdString()},
              {"payments", std::move(payments)},
              {"cash_received", double(sale.settlement.cashReceived)}};
    if (sale.hasDiscount()) {
        json["discount_given_by"] = sale.discountGivenBy.toStdString();
        json["discount_approved_by"] =
            sale.discountApprovedBy ? Json(sale.discountApprovedBy->toStdString()) : Json(nullptr);
    }
    return json;
}

DatabaseBatch batch(const Sale& sale) {
    DatabaseBatch batch;
    batch.queueOperation(sale.saleId, QString::fromLatin1(cashsale::operationType), payload(sale));
    for (const Line& line : sale.lines) {
        // The change is relative: a line of 3 passes -3, and two lines of one product each lower
        // its stock.
        batch.changeStock(line.productId, -line.quantity);
    }
    return batch;
}

} // namespace salepayload
