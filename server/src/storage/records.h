#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::server {

// Validated inputs handed from the route modules to Storage.

struct NewProduct {
    std::string name;
    std::string sku;
    std::optional<std::string> barcode;
    double sellingPrice = 0;
    double costPrice = 0;
    double openingStock = 0;
    double lowStockLevel = 5;
};

struct SaleLine {
    std::string productId;
    double quantity = 0;
    double unitPrice = 0;
    double discount = 0;
};

// One tender of a sale: the part of its total paid this way.
struct SalePayment {
    std::string method; // "cash", "card" or "mobile_money"
    double amount = 0;
    std::string reference;
};

struct Sale {
    std::string externalId;
    std::vector<SaleLine> lines;
    double discount = 0;
    std::string paymentMethod = "cash";
    std::optional<double> amountPaid;
    std::string createdAt; // when the sale happened at the counter (UTC, ISO 8601)
    // The number the till printed on the receipt; without one the server numbers the sale.
    std::optional<std::string> receiptNumber;
    // The tenders; none given means one tender of the payment method for the whole total.
    std::vector<SalePayment> payments;
    std::optional<double> cashReceived;
    std::optional<std::string> discountGivenBy;
    std::optional<std::string> discountApprovedBy;
};

// A return against a sale: what comes back, what is refunded and to which tenders.
struct ReturnLine {
    std::string productId;
    double quantity = 0;
    double unitPrice = 0;
    double refund = 0;
};

struct SaleReturn {
    std::string externalId;
    std::string saleExternalId; // the original sale's external_id
    std::vector<ReturnLine> lines;
    double refundTotal = 0;
    // "cash", "card", ... or "split" when the refund goes to several tenders.
    std::string paymentMethod = "cash";
    std::string payments = "[]"; // the refund tenders as sent, JSON text
    std::string reason;
    std::string createdAt;
    std::optional<std::string> receiptNumber;
};

struct StockAdjustment {
    std::string externalId;
    std::string productId;
    double quantityDelta = 0;
    std::optional<std::string> movementType;
    std::string reason;
};

struct DocumentLine {
    std::string description;
    double quantity = 0;
    double unitPrice = 0;
};

struct NewDocument {
    std::string type;
    std::string counterpartyName;
    std::optional<std::string> counterpartyPhone;
    std::optional<std::string> counterpartyEmail;
    std::optional<std::string> counterpartyAddress;
    std::string issueDate;
    std::optional<std::string> dueDate;
    double discount = 0;
    double tax = 0;
    std::string notes;
    std::string status = "draft";
    std::vector<DocumentLine> lines;
    std::optional<std::string> createdAt; // seeding back-dates documents; otherwise now
};

// Outcome of one pushed operation.
struct OperationOutcome {
    bool accepted = false;
    bool duplicate = false; // accepted earlier; nothing applied this time
    std::string error;
};

// Amounts are kept to the cent so sums of many lines do not drift.
inline double roundMoney(double value) {
    return std::round(value * 100) / 100;
}

// What the sale's lines less their discounts and the sale's discount come to, as stored.
inline double saleTotal(const Sale& sale) {
    double total = 0;
    for (const SaleLine& line : sale.lines)
        total += line.quantity * line.unitPrice - line.discount;
    return roundMoney(total - sale.discount);
}
// A till's shift as it closed: the drawer's float, expected and counted cash, and the whole
// report the till computed (kept as sent).
struct ShiftClose {
    std::string externalId;
    std::string openedAt; // UTC, ISO 8601
    std::string closedAt;
    std::string openedBy;
    std::string closedBy;
    double openingFloat = 0;
    double countedCash = 0;
    double expectedCash = 0;
    double difference = 0;
    std::string payload; // the operation's payload as JSON text
};

} // namespace ostrel::server
