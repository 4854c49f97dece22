/*
 * Stores sales with their tenders and lines, and reads the latest sales and returns back as one
 * JSON list. insertSale works on the caller's connection and leaves stock alone:
 * recordHistoricSales calls it for a batch with no cashier, while applySale calls it and then
 * takes the goods off stock. recentSales reads the page first and the tenders second, and joins
 * the two in memory by sale id.
 */
#include "common/time_util.h"
#include "storage/storage.h"
#include "storage/storage_rows.h"

#include <cstdio>
#include <map>

namespace ostrel::server {

namespace rows {

namespace {

bool receiptNumberTaken(Connection& db, const std::string& receiptNumber) {
    auto query = db.prepare("SELECT 1 FROM sales WHERE receipt_number = ?");
    query.with(receiptNumber);
    return query.next();
}

} // namespace

// Needs the caller's transaction: the sale and its tenders are already written when an unknown
// product among the lines throws.
StoredSale insertSale(Connection& db, const Sale& sale, std::optional<std::int64_t> cashier) {
    const double total = saleTotal(sale);
    // Without tenders the whole total was paid one way; with them, change is what the cash
    // received leaves over the cash tender.
    std::vector<SalePayment> payments = sale.payments;
    // Filling in the single payment here gives every sale at least one row in sale_payments, so
    // readers need no special case for sales sent without tenders.
    if (payments.empty())
        payments.push_back({sale.paymentMethod, total, ""});
    std::optional<double> changeDue;
    if (sale.cashReceived) {
        // With 20 by card and 30 in cash on a total of 50, 40 received in cash gives 10 change.
        // Comparing the cash with the whole total would give -10.
        double cashPart = 0;
        for (const SalePayment& payment : payments)
            if (payment.method == "cash")
                cashPart += payment.amount;
        changeDue = roundMoney(*sale.cashReceived - cashPart);
    } else if (sale.amountPaid) {
        // Used only when no cash received was sent: 20 paid on a total of 18 gives 2. With neither
        // figure, changeDue stays empty.
        changeDue = roundMoney(*sale.amountPaid - total);
    }

    // A till's number is printed before the sale reaches us, so it is kept whenever it is free.
    // Our own number follows the row id, which is only known after the insert; till numbers carry
    // a hyphen and ours never do, so the two kinds cannot meet.
    const bool tillNumberFree = sale.receiptNumber && !receiptNumberTaken(db, *sale.receiptNumber);
    StoredSale stored;
    // The row needs a number before its id is known. The external id keeps the placeholder apart
    // from that of other sales, and the UPDATE below replaces it within the same transaction.
    stored.receiptNumber = tillNumberFree ? *sale.receiptNumber : "pending:" + sale.externalId;
    db.prepare("INSERT INTO sales (external_id, receipt_number, total, discount, payment_method, "
               "amount_paid, change_due, created_at, recorded_at, cashier_id, cash_received, "
               "discount_given_by, discount_approved_by) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .with(sale.externalId, stored.receiptNumber, total, sale.discount, sale.paymentMethod,
              sale.amountPaid, changeDue, sale.createdAt, isoNow(), cashier, sale.cashReceived,
              sale.discountGivenBy, sale.discountApprovedBy)
        .run();
    // Read before the tenders go in, as their inserts move the connection's last id.
    stored.id = db.lastInsertId();
    const std::int64_t saleId = stored.id;
    // Tenders are numbered from 1 in the order they were sent; recentSales sorts by this number to
    // give them back in that order.
    int paymentLine = 0;
    for (const SalePayment& payment : payments)
        db.prepare("INSERT INTO sale_payments (sale_id, line, method, amount, reference) "
                   "VALUES (?, ?, ?, ?, ?)")
            .with(saleId, ++paymentLine, payment.method, roundMoney(payment.amount),
                  payment.reference)
            .run();
    if (!tillNumberFree) {
        char receipt[32];
        // Six digits are a minimum width, not a limit: sale 42 becomes R000042 and sale 1234567
        // becomes R1234567.
        std::snprintf(receipt, sizeof receipt, "R%06lld", static_cast<long long>(saleId));
        stored.receiptNumber = receipt;
        db.prepare("UPDATE sales SET receipt_number = ? WHERE id = ?").with(receipt, saleId).run();
    }

    int lineNumber = 0;
    for (const SaleLine& line : sale.lines) {
        // The name is copied into the line, so a product renamed later keeps its old name on this
        // sale. The lookup also serves as the check that the product exists.
        auto name = db.prepare("SELECT name FROM products WHERE id = ?");
        name.with(line.productId);
        if (!name.next())
            throw Rejection("unknown product " + line.productId);
        // The discount is for the whole line, not for each unit: 3 at 2.50 less 0.50 makes a line
        // total of 7.00.
        db.prepare("INSERT INTO sale_items (sale_id, line, product_id, product_name, quantity, "
                   "unit_price, discount, line_total) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
            .with(saleId, ++lineNumber, line.productId, name.text(0), line.quantity, line.unitPrice,
                  line.discount, roundMoney(line.quantity * line.unitPrice - line.discount))
            .run();
    }
    return stored;
}

} // namespace rows

// The batch shares one write, and nothing here catches a Rejection. No stock is moved and no
// operation id is recorded, unlike in applySale.
void Storage::recordHistoricSales(const std::vector<Sale>& sales) {
    write([&](Connection& db) {
        for (const Sale& sale : sales)
            rows::insertSale(db, sale, std::nullopt);
    });
}

Json Storage::recentSales(int limit) {
    return read([&](Connection& db) {
        // Returns are listed beside the sales with a negative total, so takings summed over the
        // list come out net.
        auto query = db.prepare(
            "SELECT 'sale', s.id, s.receipt_number, s.created_at, s.total, s.discount, "
            "s.payment_method, s.amount_paid, s.change_due, u.full_name, "
            "(SELECT COUNT(*) FROM sale_items i WHERE i.sale_id = s.id), "
            "(SELECT COALESCE(SUM(i.quantity), 0) FROM sale_items i WHERE i.sale_id = s.id), "
            "s.cash_received, s.discount_given_by, s.discount_approved_by, "
            "s.external_id, NULL, NULL "
            "FROM sales s LEFT JOIN users u ON u.id = s.cashier_id "
            "UNION ALL "
            "SELECT 'return', r.id, COALESCE(r.receipt_number, ''), r.created_at, "
            "-r.refund_total, 0, r.payment_method, NULL, NULL, u.full_name, "
            "(SELECT COUNT(*) FROM sale_return_items i WHERE i.return_id = r.id), "
            "(SELECT COALESCE(SUM(i.quantity), 0) FROM sale_return_items i "
            "WHERE i.return_id = r.id), "
            "NULL, NULL, NULL, "
            "r.external_id, s.external_id, s.receipt_number "
            "FROM sale_returns r JOIN sales s ON s.id = r.sale_id "
            "LEFT JOIN users u ON u.id = r.cashier_id "
            "ORDER BY 4 DESC, 1 DESC, 2 DESC LIMIT ?");
        // The limit covers sales and returns together. ORDER BY counts columns from 1 while the
        // reads below count from 0, so its 4 is created_at, read as column 3. At equal times
        // 'sale' sorts ahead of 'return', then the higher id comes first. Both halves of the UNION
        // must keep the same column order.
        query.with(static_cast<std::int64_t>(limit));
        Json sales = Json::array();
        while (query.next()) {
            // Amounts that were not recorded go out as null, so a reader can tell them from zero.
            Json row{{"id", query.integer(1)},
                     {"receipt_number", query.text(2)},
                     {"created_at", query.text(3)},
                     {"total", query.real(4)},
                     {"discount", query.real(5)},
                     {"payment_method", query.text(6)},
                     {"amount_paid", query.isNull(7) ? Json(nullptr) : Json(query.real(7))},
                     {"change_due", query.isNull(8) ? Json(nullptr) : Json(query.real(8))},
                     {"cashier_name", rows::optionalText(query, 9)},
                     {"line_count", query.integer(10)},
                     {"item_count", query.real(11)},
                     {"payments", Json::array()},
                     {"cash_received", query.isNull(12) ? Json(nullptr) : Json(query.real(12))},
                     {"discount_given_by", rows::optionalText(query, 13)},
                     {"discount_approved_by", rows::optionalText(query, 14)},
                     {"kind", query.text(0)},
                     {"external_id", rows::optionalText(query, 15)}};
            // Columns 16 and 17 name the sale a return belongs to; the sales half of the query
            // fills them with NULL.
            if (query.text(0) == "return") {
                row["original_external_id"] = query.text(16);
                row["original_receipt_number"] = query.text(17);
            }
            sales.push_back(std::move(row));
        }
        // The sales of the page: their tenders in one read, in the order each sale listed them.
        // (Returns number their rows apart, so only sales are matched.)
        auto payments = db.prepare("SELECT sale_id, method, amount, reference FROM sale_payments "
                                   "WHERE sale_id IN (SELECT id FROM sales s "
                                   "ORDER BY s.created_at DESC, s.id DESC LIMIT ?) "
                                   "ORDER BY sale_id, line");
        // The inner query uses the same order as the list, so it covers every sale on the page.
        // Returns only take places away: with a limit of 10 and 3 returns listed, the tenders of
        // up to 10 sales are read and those of 7 are used.
        payments.with(static_cast<std::int64_t>(limit));
        std::map<std::int64_t, Json> bySale;
        // A new map entry starts as a null Json, which push_back turns into an array.
        while (payments.next())
            bySale[payments.integer(0)].push_back(Json{{"method", payments.text(1)},
                                                       {"amount", payments.real(2)},
                                                       {"reference", payments.text(3)}});
        for (Json& sale : sales) {
            if (sale["kind"] != "sale") {
                continue;
            }
            // A sale without tender rows keeps the empty array it was given above. Moving the
            // tenders out is fine because each sale is listed once.
            auto found = bySale.find(sale["id"].get<std::int64_t>());
            if (found != bySale.end())
                sale["payments"] = std::move(found->second);
        }
        return sales;
    });
}

} // namespace ostrel::server
