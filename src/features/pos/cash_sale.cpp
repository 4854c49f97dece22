/*
 * Turns the lines of a cash sale into one database batch: the queued server operation first, then
 * a stock change for each line. The batch builds its JSON through the payload function, so what is
 * sent and what leaves the stock come from the same lines.
 */
#include "cash_sale.h"

#include "services/local_database_sql.h"

namespace cashsale {

nlohmann::ordered_json payload(const QString& saleId, const QString& receiptNumber,
                               const std::vector<Line>& lines,
                               std::chrono::system_clock::time_point createdAt) {
    using Json = nlohmann::ordered_json;
    // An explicit array, so a sale without lines is written as [] and not as null.
    Json items = Json::array();
    for (const Line& line : lines) {
        // Doubles, so whole values are written as 2.0, never as 2.
        items.push_back(Json{{"product_id", line.productId.toStdString()},
                             {"quantity", double(line.quantity)},
                             {"unit_price", double(line.unitPrice)}});
    }
    return Json{{"external_id", saleId.toStdString()},
                {"items", std::move(items)},
                {"discount", 0},
                {"payment_method", "cash"},
                {"client_created_at", localsql::formatTimestamp(createdAt)},
                {"receipt_number", receiptNumber.toStdString()}};
}

DatabaseBatch batch(const QString& saleId, const QString& receiptNumber,
                    const std::vector<Line>& lines,
                    std::chrono::system_clock::time_point createdAt) {
    DatabaseBatch batch;
    batch.queueOperation(saleId, QString::fromLatin1(operationType),
                         payload(saleId, receiptNumber, lines, createdAt));
    for (const Line& line : lines) {
        // A line of 3 units queues a change of -3; a product on two lines is queued twice, not
        // merged.
        batch.changeStock(line.productId, -line.quantity);
    }
    return batch;
}

} // namespace cashsale
