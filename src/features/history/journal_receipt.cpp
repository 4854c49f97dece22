/*
 * Turns a journal entry into the content of a printed receipt. Lines, total and cashier come from
 * the entry's own fields, while discount, tenders and cash received are read from its JSON
 * payload. A return takes a shorter path, with negative line amounts and one line naming the
 * refund's method.
 */
#include "journal_receipt.h"

#include "services/json_reply.h"
#include "services/local_database_sql.h"

namespace journalreceipt {

namespace {

using jsonreply::numberAt;
using jsonreply::textAt;

using Json = nlohmann::ordered_json;

// The refund's tenders: one method by name, several as "Split".
QString refundTender(const Json& payload) {
    QString method;
    const auto payments = payload.find("payments");
    if (payments != payload.end() && payments->is_array()) {
        for (const Json& payment : *payments) {
            const QString each = textAt(payment, "method");
            // Once it is "split", a further method differs from it and keeps it so: cash, card,
            // cash gives "split", while cash, cash stays "cash".
            method = method.isEmpty() || method == each ? each : QStringLiteral("split");
        }
    }
    // Payments that are missing or name no method count as cash.
    return tenderName(method.isEmpty() ? QStringLiteral("cash") : method);
}

} // namespace

QString tenderName(const QString& method) {
    QString name = method;
    name.replace(u'_', u' ');
    // An empty name has no first letter to raise.
    if (!name.isEmpty()) {
        name[0] = name[0].toUpper();
    }
    return name;
}

receipts::SaleReceipt receiptOf(const salejournal::Entry& entry) {
    receipts::SaleReceipt receipt;
    receipt.time =
        QDateTime::fromString(QString::fromStdString(entry.createdAt), Qt::ISODateWithMs);
    receipt.receiptNumber = entry.receiptNumber;
    receipt.cashierName = entry.cashier;
    receipt.total = entry.total;
    const bool isReturn = entry.kind == QLatin1String(salejournal::returnKind);
    for (const salejournal::Line& line : entry.lines) {
        // The amount is the refund held in the line's `discount`, negated, and not quantity times
        // price.
        if (isReturn) {
            receipt.lines.push_back({QStringLiteral("Returned: ") + line.name, line.quantity,
                                     line.unitPrice, -line.discount});
        } else {
            // The amount goes in before the discount, which is passed beside it: 2 x 1,000 less
            // 300 gives 2,000 and 300.
            receipt.lines.push_back({line.name, line.quantity, line.unitPrice,
                                     line.quantity * line.unitPrice, line.discount});
        }
    }
    if (isReturn) {
        receipt.paymentMethod = QStringLiteral("Refund: ") + refundTender(entry.payload);
        return receipt;
    }
    // As the counter printed it: the sale's discount, and the tenders where there were several
    // or one with a reference.
    receipt.saleDiscount = numberAt(entry.payload, "discount");
    receipt.paymentMethod = tenderName(textAt(entry.payload, "payment_method"));
    const auto payments = entry.payload.find("payments");
    const bool listed = payments != entry.payload.end() && payments->is_array();
    if (listed && (payments->size() > 1 ||
                   (payments->size() == 1 && !textAt(payments->front(), "reference").isEmpty()))) {
        for (const Json& payment : *payments) {
            receipt.payments.push_back({tenderName(textAt(payment, "method")),
                                        numberAt(payment, "amount"), textAt(payment, "reference")});
        }
    }
    // Cash and change only where the sale recorded the cash handed over.
    const double received = numberAt(entry.payload, "cash_received");
    if (received > 0) {
        // Change is counted against the cash part only. For a total of 5,000 with 3,000 by card
        // and 2,000 in cash, 2,500 received gives 500 change. Without listed payments the whole
        // total counts as cash.
        double cashTender = entry.total;
        if (listed) {
            cashTender = 0;
            for (const Json& payment : *payments) {
                if (textAt(payment, "method") == QLatin1String("cash")) {
                    cashTender += numberAt(payment, "amount");
                }
            }
        }
        receipt.cashReceived = received;
        receipt.change = received - cashTender;
    }
    return receipt;
}

} // namespace journalreceipt
