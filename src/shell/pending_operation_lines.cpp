/*
 * Turns queued outbox rows into lines of display text. adjustedProductIds picks out the products
 * that stock adjustments refer to, and describe takes a map from such ids to names, chooses the
 * wording by operation type and builds the summary from the row's JSON payload. The payload
 * readers fall back to zero or empty text, so a missing or mistyped field yields a poorer line
 * instead of an exception. Nothing is kept between calls.
 */
#include "pending_operation_lines.h"

#include "core/number_text.h"

#include <QDateTime>
#include <QSet>

namespace pendingops {

namespace {

using Json = nlohmann::ordered_json;

// The type is tested before get, which would throw on a mismatch. A number stored as text, such as
// "3", therefore counts as 0.
double numberAt(const Json& object, const char* key) {
    if (!object.is_object()) {
        return 0;
    }
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : 0;
}

QString textAt(const Json& object, const char* key) {
    if (!object.is_object()) {
        return {};
    }
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                 : QString();
}

// "3 items · UGX 24,500": the units sold and the sale's value, as the cart counted them.
QString saleSummary(const Json& payload) {
    double units = 0;
    double total = 0;
    // The contains test has to come first: operator[] on a const object requires that the key
    // exists.
    if (payload.is_object() && payload.contains("items") && payload["items"].is_array()) {
        for (const Json& item : payload["items"]) {
            // Two units at 1500 and one at 500 give 3 units and a total of 3500. An entry that is
            // not an object adds nothing to either sum.
            const double quantity = numberAt(item, "quantity");
            units += quantity;
            total += quantity * numberAt(item, "unit_price");
        }
    }
    const QString count = numbertext::wholeNumberText(units);
    // The noun follows the formatted count, not the raw sum, so number and noun agree after
    // formatting.
    const QString noun =
        count == QLatin1String("1") ? QStringLiteral(" item") : QStringLiteral(" items");
    return count + noun + QStringLiteral(" · ") + numbertext::moneyText(total);
}

// "Sugar 1 kg · +5.0": the product and the signed change of its stock.
QString adjustmentSummary(const Json& payload, const QHash<QString, QString>& productNames) {
    const QString productId = textAt(payload, "product_id");
    const double delta = numberAt(payload, "quantity_delta");
    // Only a gain gets its sign here; zero has none, and the minus of a loss is left to the
    // number's own text.
    const QString quantity =
        (delta > 0 ? QStringLiteral("+") : QString()) + numbertext::plainNumberText(delta);
    // A product missing from the map is shown by its id.
    return productNames.value(productId, productId) + QStringLiteral(" · ") + quantity;
}

// "2 items · UGX 3,000 back": the units taken back and the refund.
QString returnSummary(const Json& payload) {
    double units = 0;
    if (payload.contains("items") && payload["items"].is_array()) {
        for (const Json& item : payload["items"]) {
            units += numberAt(item, "quantity");
        }
    }
    const QString count = numbertext::wholeNumberText(units);
    const QString noun =
        count == QLatin1String("1") ? QStringLiteral(" item") : QStringLiteral(" items");
    // Unlike a sale's total, the refund is read from the payload, not added up from the items.
    return count + noun + QStringLiteral(" · ") +
           numbertext::moneyText(numberAt(payload, "refund_total")) + QStringLiteral(" back");
}

} // namespace

QStringList adjustedProductIds(const std::vector<OutboxRow>& rows) {
    QStringList ids;
    // The set only detects repeats; the list keeps the order of first appearance, so adjustments
    // of A, B, A give A, B.
    QSet<QString> seen;
    for (const OutboxRow& row : rows) {
        if (row.operationType != QLatin1String(adjustmentType)) {
            continue;
        }
        const QString id = textAt(row.payload, "product_id");
        if (!id.isEmpty() && !seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    return ids;
}

QString localTime(const QString& clientTimestamp) {
    // A time of 10:15 marked Z reads 13:15 on a machine at UTC+3; one without an offset is taken
    // as local already. Text that does not parse is shown unchanged.
    const QDateTime time = QDateTime::fromString(clientTimestamp, Qt::ISODateWithMs);
    if (!time.isValid()) {
        return clientTimestamp;
    }
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

PendingOperationLine describe(const OutboxRow& row, const QHash<QString, QString>& productNames) {
    PendingOperationLine line;
    line.operationId = row.operationId;
    line.time = localTime(row.clientTimestamp);
    // A payload that is not an object (a damaged row) leaves the summary empty.
    const bool readable = row.payload.is_object();
    if (row.operationType == QLatin1String(saleType)) {
        line.kind = QStringLiteral("Sale");
        line.icon = QStringLiteral("point_of_sale");
        line.summary = readable ? saleSummary(row.payload) : QString();
    } else if (row.operationType == QLatin1String(adjustmentType)) {
        line.kind = QStringLiteral("Stock adjustment");
        line.icon = QStringLiteral("inventory_2");
        line.summary = readable ? adjustmentSummary(row.payload, productNames) : QString();
    } else if (row.operationType == QLatin1String(returnType)) {
        line.kind = QStringLiteral("Return");
        line.icon = QStringLiteral("undo");
        line.summary = readable ? returnSummary(row.payload) : QString();
    } else {
        // An operation type not handled above still gets a line, with its raw type as the kind and
        // no summary.
        line.kind = row.operationType;
        line.icon = QStringLiteral("sync");
    }
    line.attempts = QStringLiteral("Attempts: ") + QString::number(row.attempts);
    // The presence of an error decides, not its text: an empty message still marks the row as
    // refused.
    line.refused = row.lastError.has_value();
    line.error = row.lastError.value_or(QString());
    return line;
}

} // namespace pendingops
