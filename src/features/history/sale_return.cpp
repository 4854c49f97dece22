/*
 * Builds what a return stores without running the transaction itself. The JSON body is made once
 * and serves both the queued operation and the journal entry, so both carry the same figures. The
 * caller gets one batch that also holds the stock changes.
 */
#include "sale_return.h"

#include "services/journal/sale_journal_sql.h"
#include "services/local_database_sql.h"

namespace salereturn {

using Json = nlohmann::ordered_json;

Json payload(const Request& request, const Sale& sale, const Refund& refund,
             const std::vector<Tender>& tenders) {
    Json items = Json::array();
    for (const RefundLine& line : refund.lines) {
        // The casts keep the numbers floating-point, so a quantity of 2 is written as 2.0.
        items.push_back(Json{{"product_id", line.productId.toStdString()},
                             {"quantity", double(line.quantity)},
                             {"unit_price", double(line.unitPrice)},
                             {"refund", double(line.refund)}});
    }
    Json payments = Json::array();
    for (const Tender& tender : tenders) {
        payments.push_back(Json{{"method", tender.method.toStdString()},
                                {"amount", double(tender.amount)},
                                {"reference", tender.reference.toStdString()}});
    }
    return Json{{"external_id", request.returnId.toStdString()},
                {"sale_id", sale.id.toStdString()},
                {"items", std::move(items)},
                {"refund_total", double(refund.total)},
                {"payments", std::move(payments)},
                {"reason", request.reason.toStdString()},
                {"client_created_at", localsql::formatTimestamp(request.createdAt)},
                {"receipt_number", request.receiptNumber.toStdString()}};
}

DatabaseBatch batch(const Request& request, const Sale& sale, const Refund& refund,
                    const std::vector<Tender>& tenders) {
    const Json body = payload(request, sale, refund, tenders);
    DatabaseBatch batch;
    // The operation goes under the return's own id, the same value the body carries as
    // external_id.
    batch.queueOperation(request.returnId, QString::fromLatin1(operationType), body);
    QHash<QString, QString> names;
    for (const RefundLine& line : refund.lines) {
        batch.changeStock(line.productId, line.quantity);
        // line.line is an index into the sale's lines, so the refund must have been computed from
        // this same sale. When a product stands on two lines, stock is changed once for each,
        // while the later name replaces the earlier.
        names.insert(line.productId, sale.lines.at(line.line).name);
    }
    batch.recordInJournal(salejournal::returnEntry(body, request.cashier, names));
    return batch;
}

} // namespace salereturn
