/*
 * Turns a return order into a stored return. The journal supplies the sale and what was already
 * taken back, the arithmetic decides the refund, and one batch writes the result. Sale and
 * quantities are checked before the receipt number is reserved, so an order refused there takes no
 * number. The database pointer is tested again after suspensions, because the database may be
 * destroyed meanwhile.
 */
#include "return_recorder.h"

#include "sale_return.h"

#include <QUuid>

namespace salereturn {

Sale saleOf(const salejournal::Entry& entry) {
    std::vector<SoldLine> lines;
    for (const salejournal::Line& line : entry.lines) {
        lines.push_back({line.productId, line.name, line.quantity, line.unitPrice, line.discount});
    }
    Sale sale = saleFromPayload(entry.payload, std::move(lines));
    // Set after the payload is read, so the entry's own id and receipt number win over anything
    // the payload gave.
    sale.id = entry.id;
    sale.receiptNumber = entry.receiptNumber;
    return sale;
}

namespace {

// Built outside the coroutine: g++ 12 mishandles braced temporaries inside one.
Request requestFor(const Recorded& recorded, const ReturnOrder& order,
                   std::chrono::system_clock::time_point now) {
    return Request{recorded.returnId, recorded.receiptNumber, order.reason.trimmed(), order.cashier,
                   now};
}

} // namespace

QCoro::Task<std::optional<Recorded>> recordReturn(LocalDatabase* db, const ReturnOrder& order,
                                                  std::chrono::system_clock::time_point now) {
    const ReturnOrder taken = order; // read before the first suspension
    const QPointer<LocalDatabase> database(db);
    if (!database) {
        co_return std::nullopt;
    }
    const std::optional<salejournal::Entry> entry =
        co_await salejournal::entry(*database, taken.saleId);
    // The journal holds returns as well as sales, so an id that names a return is refused here.
    if (!entry || entry->kind != QLatin1String(salejournal::saleKind) || !database) {
        co_return std::nullopt;
    }
    const QHash<QString, double> returned =
        co_await salejournal::returnedQuantities(*database, taken.saleId);
    const Sale sale = saleOf(*entry);
    const std::optional<Refund> refund = refundFor(sale, returned, taken.quantities);
    if (!refund || !database) {
        co_return std::nullopt;
    }
    Recorded recorded;
    recorded.returnId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    recorded.refund = *refund;
    recorded.tenders = refundTenders(sale, refund->total, taken.toOriginalTenders);
    // Needed before the request is built, since the number is part of the stored payload.
    recorded.receiptNumber = co_await database->reserveReceiptNumber();
    if (!database) {
        co_return std::nullopt;
    }
    const Request request = requestFor(recorded, taken, now);
    co_await database->transaction(batch(request, sale, *refund, recorded.tenders));
    co_return recorded;
}

} // namespace salereturn
