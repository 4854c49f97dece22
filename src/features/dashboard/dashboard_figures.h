#pragma once

#include "services/product_row.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

// The dashboard's rules for turning the server's sales and the local products into what it shows.
// Plain functions of their inputs: the current time is always passed in.
namespace dashboard {

using Json = nlohmann::ordered_json;

// "Good morning," (hours 0–11), "Good afternoon," (12–16) or "Good evening," (17–23).
QString greeting(int hour);

// A sale's `created_at` as a local date and time: an ISO 8601 text, read as local time when it has
// no zone. Nothing when the key is missing, not a text or does not parse.
std::optional<QDateTime> saleTime(const Json& sale);
// A sale's `total`; 0 when it is missing or not a number.
double saleTotal(const Json& sale);

struct SalesOfTheDay {
    int count = 0;
    double total = 0;
};
// The sales of `sales` (an array of sale objects) whose time falls on the local date `day`: the
// total is net of that day's returns (listed with a negative total), which count as no sale.
SalesOfTheDay salesOn(const Json& sales, QDate day);

// One row of the recent receipts.
struct ReceiptLine {
    QString title;    // receipt_number, or "Receipt"
    QString subtitle; // "HH:mm · method" (local time), or the method alone without a time
    QString amount;   // money text of the total
};
ReceiptLine receiptLine(const Json& sale);

// Stock at or below the product's own low-stock level.
inline bool isLowStock(const ProductRow& product) {
    return product.stockQuantity <= product.lowStockLevel;
}
// The stock-attention avatar: the name's first character in upper case ("?" for an empty name).
QString avatarLetter(const QString& name);

// The two server replies of a refresh, once their shapes are checked.
struct ServerReplies {
    std::optional<QString> fullName; // none when the key is null or missing
    Json sales = Json::array();      // an array of objects
};
// Nothing when `me` is not an object, its full_name is neither text nor null, or `sales` is not
// an array of objects.
std::optional<ServerReplies> readServerReplies(const Json& me, const Json& sales);

} // namespace dashboard
