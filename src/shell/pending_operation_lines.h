#pragma once

#include "services/outbox_row.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <vector>

// How one outbox operation reads in the list of operations waiting to sync.
struct PendingOperationLine {
    QString operationId;
    QString kind;     // "Sale", "Stock adjustment", or the stored type for any other
    QString icon;     // the glyph beside it
    QString time;     // the local time it was recorded
    QString summary;  // one line: a sale's units and total, an adjustment's product and quantity
    QString attempts; // how often the server has refused it
    QString error;    // the server's last refusal, empty while there is none
    bool refused = false;

    friend bool operator==(const PendingOperationLine&, const PendingOperationLine&) = default;
};

namespace pendingops {

inline constexpr const char* saleType = "sale.create";
inline constexpr const char* adjustmentType = "inventory.adjust";
inline constexpr const char* returnType = "sale.return";

// The products the adjustments among `rows` name, each once, for looking up their names.
QStringList adjustedProductIds(const std::vector<OutboxRow>& rows);

// One operation's line. `productNames` maps product ids to names; an adjustment of a product the
// local table does not hold shows the product's id.
PendingOperationLine describe(const OutboxRow& row, const QHash<QString, QString>& productNames);

// A stamp of the outbox (ISO 8601 in UTC) as local "yyyy-MM-dd HH:mm"; the stamp as it is when it
// does not read as a time.
QString localTime(const QString& clientTimestamp);

} // namespace pendingops
