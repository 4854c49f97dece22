#include "common/time_util.h"
#include "storage/storage.h"
#include "storage/storage_rows.h"

#include <cstdio>

namespace ostrel::server {

namespace rows {

namespace {

bool receiptNumberTaken(Connection& db, const std::string& receiptNumber) {
    auto query = db.prepare("SELECT 1 FROM sales WHERE receipt_number = ?");
    query.with(receiptNumber);
    return query.next();
}

} // namespace

StoredSale insertSale(Connection& db, const Sale& sale, std::optional<std::int64_t> cashier) {
    double total = 0;
    for (const SaleLine& line : sale.lines)
        total += line.quantity * line.unitPrice - line.discount;
    total = roundMoney(total - sale.discount);

    // A till's number is printed before the sale reaches us, so it is kept whenever it is free.
    // Our own number follows the row id, which is only known after the insert; till numbers carry
    // a hyphen and ours never do, so the two kinds cannot meet.
    const bool tillNumberFree = sale.receiptNumber && !receiptNumberTaken(db, *sale.receiptNumber);
    StoredSale stored;
    stored.receiptNumber = tillNumberFree ? *sale.receiptNumber : "pending:" + sale.externalId;
    db.prepare("INSERT INTO sales (external_id, receipt_number, total, discount, payment_method, "
               "amount_paid, change_due, created_at, recorded_at, cashier_id) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .with(sale.externalId, stored.receiptNumber, total, sale.discount, sale.paymentMethod,
              sale.amountPaid,
              sale.amountPaid ? std::optional<double>(roundMoney(*sale.amountPaid - total))
                              : std::nullopt,
              sale.createdAt, isoNow(), cashier)
        .run();
    stored.id = db.lastInsertId();
    const std::int64_t saleId = stored.id;
    if (!tillNumberFree) {
        char receipt[32];
        std::snprintf(receipt, sizeof receipt, "R%06lld", static_cast<long long>(saleId));
        stored.receiptNumber = receipt;
        db.prepare("UPDATE sales SET receipt_number = ? WHERE id = ?").with(receipt, saleId).run();
    }

    int lineNumber = 0;
    for (const SaleLine& line : sale.lines) {
        auto name = db.prepare("SELECT name FROM products WHERE id = ?");
        name.with(line.productId);
        if (!name.next())
            throw Rejection("unknown product " + line.productId);
        db.prepare("INSERT INTO sale_items (sale_id, line, product_id, product_name, quantity, "
                   "unit_price, discount, line_total) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
            .with(saleId, ++lineNumber, line.productId, name.text(0), line.quantity, line.unitPrice,
                  line.discount, roundMoney(line.quantity * line.unitPrice - line.discount))
            .run();
    }
    return stored;
}

} // namespace rows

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
            "s.external_id, NULL, NULL "
            "FROM sales s LEFT JOIN users u ON u.id = s.cashier_id "
            "UNION ALL "
            "SELECT 'return', r.id, COALESCE(r.receipt_number, ''), r.created_at, "
            "-r.refund_total, 0, r.payment_method, NULL, NULL, u.full_name, "
            "(SELECT COUNT(*) FROM sale_return_items i WHERE i.return_id = r.id), "
            "(SELECT COALESCE(SUM(i.quantity), 0) FROM sale_return_items i "
            "WHERE i.return_id = r.id), "
            "r.external_id, s.external_id, s.receipt_number "
            "FROM sale_returns r JOIN sales s ON s.id = r.sale_id "
            "LEFT JOIN users u ON u.id = r.cashier_id "
            "ORDER BY 4 DESC, 1 DESC, 2 DESC LIMIT ?");
        query.with(static_cast<std::int64_t>(limit));
        Json sales = Json::array();
        while (query.next()) {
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
                     {"kind", query.text(0)},
                     {"external_id", rows::optionalText(query, 12)}};
            if (query.text(0) == "return") {
                row["original_external_id"] = query.text(13);
                row["original_receipt_number"] = query.text(14);
            }
            sales.push_back(std::move(row));
        }
        return sales;
    });
}

} // namespace ostrel::server
