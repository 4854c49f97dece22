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

struct Sale {
    std::string externalId;
    std::vector<SaleLine> lines;
    double discount = 0;
    std::string paymentMethod = "cash";
    std::optional<double> amountPaid;
    std::string createdAt; // when the sale happened at the counter (UTC, ISO 8601)
    // The number the till printed on the receipt; without one the server numbers the sale.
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
