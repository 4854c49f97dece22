/*
 * Records a customer's return of goods against a stored sale, once, however often it is sent.
 * applyReturn runs one transaction: it looks for the operation id, then for the return's external
 * id, finds the sale, checks quantities and money against it, and only then writes the rows and
 * puts the stock back. The checks read what earlier returns stored, so they must run before the
 * new rows go in. A failed check throws rows::Rejection, which undoes the transaction and becomes
 * a refused outcome.
 */
#include "common/time_util.h"
#include "storage/storage.h"
#include "storage/storage_rows.h"

#include <cstdio>
#include <map>

namespace ostrel::server {

namespace {

// Quantities are compared with room for the binary fractions of reals (0.1 + 0.2).
constexpr double quantitySlack = 1e-9;

// "%g" keeps six significant digits and drops trailing zeros, so 2.0 reads "2" and 0.1 + 0.2 reads
// "0.3" in a rejection message.
std::string quantityText(double quantity) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", quantity);
    return text;
}

// The SQL must give the product id first and the quantity second, take the sale id as its one
// placeholder, and group by product: a second row for a product would replace the first, not add
// to it.
std::map<std::string, double> perProduct(Connection& db, const std::string& sql,
                                         std::int64_t saleId) {
    std::map<std::string, double> quantities;
    auto query = db.prepare(sql);
    query.with(saleId);
    while (query.next())
        quantities[query.text(0)] = query.real(1);
    return quantities;
}

// Throws a Rejection unless the return fits its sale and what earlier returns took of it.
void checkAgainstSale(Connection& db, const SaleReturn& saleReturn, std::int64_t saleId,
                      double saleTotal) {
    const auto sold = perProduct(db,
                                 "SELECT product_id, SUM(quantity) FROM sale_items "
                                 "WHERE sale_id = ? GROUP BY product_id",
                                 saleId);
    const auto returned =
        perProduct(db,
                   "SELECT i.product_id, SUM(i.quantity) FROM sale_return_items i "
                   "JOIN sale_returns r ON r.id = i.return_id "
                   "WHERE r.sale_id = ? GROUP BY i.product_id",
                   saleId);
    // Lines are added up per product before the check, as a return may name a product twice. With
    // 3 left, two lines of 2 must fail as 4, though each would pass alone.
    std::map<std::string, double> asked;
    for (const ReturnLine& line : saleReturn.lines)
        asked[line.productId] += line.quantity;
    for (const auto& [productId, quantity] : asked) {
        const auto soldIt = sold.find(productId);
        if (soldIt == sold.end())
            throw rows::Rejection("product " + productId + " is not on sale " +
                                  saleReturn.saleExternalId);
        const auto returnedIt = returned.find(productId);
        // Sold 5 with 2 returned before leaves 3: asking for 3 passes, asking for 4 is refused. A
        // product with no earlier return has no entry, which counts as 0.
        const double left =
            soldIt->second - (returnedIt == returned.end() ? 0 : returnedIt->second);
        if (quantity > left + quantitySlack)
            throw rows::Rejection("only " + quantityText(left) + " of product " + productId +
                                  " left to return on sale " + saleReturn.saleExternalId);
    }
    // A SUM over no rows is NULL, which COALESCE turns into 0 for the first return. Such a query
    // gives exactly one row, so the result of next() needs no test.
    auto refunded = db.prepare("SELECT COALESCE(SUM(refund_total), 0) FROM sale_returns "
                               "WHERE sale_id = ?");
    refunded.with(saleId);
    refunded.next();
    // Both sides are rounded so that binary fractions cannot refuse a full refund. On a sale of 30
    // with 20 refunded, another 10 passes and 11 is refused.
    if (roundMoney(refunded.real(0) + saleReturn.refundTotal) > roundMoney(saleTotal))
        throw rows::Rejection("the refunds would be more than sale " + saleReturn.saleExternalId +
                              " took");
}

// Needs the caller's transaction: an unknown product is found only after the return's own row, and
// perhaps some lines, are written.
void insertReturn(Connection& db, const SaleReturn& saleReturn, std::int64_t saleId,
                  std::int64_t userId) {
    db.prepare("INSERT INTO sale_returns (external_id, sale_id, receipt_number, refund_total, "
               "payment_method, payments, reason, created_at, recorded_at, cashier_id) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .with(saleReturn.externalId, saleId, saleReturn.receiptNumber, saleReturn.refundTotal,
              saleReturn.paymentMethod, saleReturn.payments, saleReturn.reason,
              saleReturn.createdAt, isoNow(), userId)
        .run();
    // Read before the line inserts, which move the connection's last id.
    const std::int64_t returnId = db.lastInsertId();
    int lineNumber = 0;
    for (const ReturnLine& line : saleReturn.lines) {
        auto name = db.prepare("SELECT name FROM products WHERE id = ?");
        name.with(line.productId);
        if (!name.next())
            throw rows::Rejection("unknown product " + line.productId);
        db.prepare("INSERT INTO sale_return_items (return_id, line, product_id, product_name, "
                   "quantity, unit_price, refund) VALUES (?, ?, ?, ?, ?, ?, ?)")
            .with(returnId, ++lineNumber, line.productId, name.text(0), line.quantity,
                  line.unitPrice, line.refund)
            .run();
        // The positive delta puts the goods back; applySale passes the same kind of quantity with
        // a minus.
        if (!rows::changeStock(db, line.productId, line.quantity))
            throw rows::Rejection("unknown product " + line.productId);
    }
}

} // namespace

OperationOutcome Storage::applyReturn(const std::string& operationId, const SaleReturn& saleReturn,
                                      std::int64_t userId) {
    // Held until the outcome is ready, so no other writer using this mutex can store a return
    // between the check of what is left and the insert.
    std::lock_guard lock(pool_.writeMutex());
    auto db = pool_.acquire();
    try {
        return inTransaction(*db, [&] {
            auto applied = db->prepare("SELECT 1 FROM applied_operations WHERE operation_id = ?");
            applied.with(operationId);
            if (applied.next())
                return OperationOutcome{true, true, {}};
            // The same return sent again under another operation id (another till, a copy of the
            // outbox) is the same return.
            auto known = db->prepare("SELECT 1 FROM sale_returns WHERE external_id = ?");
            known.with(saleReturn.externalId);
            const bool duplicate = known.next();
            if (!duplicate) {
                // A refusal leaves no operation id behind, so a return that came before its sale
                // can be sent again under the same id.
                auto sale = db->prepare("SELECT id, total FROM sales WHERE external_id = ?");
                sale.with(saleReturn.saleExternalId);
                if (!sale.next())
                    throw rows::Rejection("unknown sale " + saleReturn.saleExternalId);
                const std::int64_t saleId = sale.integer(0);
                const double saleTotal = sale.real(1);
                checkAgainstSale(*db, saleReturn, saleId, saleTotal);
                insertReturn(*db, saleReturn, saleId, userId);
            }
            // Marked for a known return too, so this operation id is caught by the first lookup
            // next time.
            db->prepare("INSERT INTO applied_operations (operation_id, operation_type, user_id, "
                        "applied_at) VALUES (?, ?, ?, ?)")
                .with(operationId, "sale.return", userId, isoNow())
                .run();
            return OperationOutcome{true, duplicate, {}};
        });
    } catch (const rows::Rejection& rejection) {
        // Caught outside inTransaction, after the rollback. Other exceptions go on to the caller.
        return OperationOutcome{false, false, rejection.what()};
    }
}

} // namespace ostrel::server
