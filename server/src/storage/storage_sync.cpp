/*
 * Applies operations sent by clients once each, and serves the change feed in pages. The apply
 * methods take the write lock, then a connection, and hand applyOnce a callback that does the
 * work; applyOnce adds the transaction, the record of the operation id and the handling of a
 * Rejection. Two keys catch repeats: the operation id in applied_operations, and the external id
 * in the document's own table. Stock moves through changeStock, which also adds to the feed that
 * eventsAfter reads.
 */
#include "common/time_util.h"
#include "storage/storage.h"
#include "storage/storage_rows.h"

#include <cstdio>
#include <stdexcept>
#include <string>

namespace ostrel::server {

namespace rows {

// Opens no transaction of its own, so an event written inside the caller's is kept or rolled back
// with the change it tells of. The payload is stored as JSON text, the form eventsAfter pastes
// into its page.
void appendEvent(Connection& db, const std::string& entityType, const std::string& entityId,
                 const std::string& action, const Json& payload) {
    db.prepare("INSERT INTO events (entity_type, entity_id, action, payload, created_at) "
               "VALUES (?, ?, ?, ?, ?)")
        .with(entityType, entityId, action, payload.dump(), isoNow())
        .run();
}

} // namespace rows

namespace {

bool alreadyApplied(Connection& db, const std::string& operationId) {
    auto query = db.prepare("SELECT 1 FROM applied_operations WHERE operation_id = ?");
    query.with(operationId);
    return query.next();
}

void markApplied(Connection& db, const std::string& operationId, const char* type,
                 std::int64_t userId) {
    db.prepare("INSERT INTO applied_operations (operation_id, operation_type, user_id, applied_at) "
               "VALUES (?, ?, ?, ?)")
        .with(operationId, type, userId, isoNow())
        .run();
}

// A placeholder cannot stand for a table name, so it is joined into the SQL. Pass only names
// written in the code, never text from a request.
bool externalIdKnown(Connection& db, const char* table, const std::string& externalId) {
    auto query = db.prepare(std::string("SELECT 1 FROM ") + table + " WHERE external_id = ?");
    query.with(externalId);
    return query.next();
}

// The callback returns true when it stored something, false when the document was already known,
// and throws a Rejection to refuse. The caller must hold the write mutex, as no lock is taken
// here; it keeps the lookup and the insert together among writers.
template <class Apply>
OperationOutcome applyOnce(Connection& db, const std::string& operationId, const char* type,
                           std::int64_t userId, Apply&& apply) {
    try {
        return inTransaction(db, [&] {
            if (alreadyApplied(db, operationId))
                return OperationOutcome{true, true, {}};
            bool duplicate = !apply();
            // Marked whether or not the document was new, so the same id is caught by the lookup
            // next time. A Rejection skips this step, which leaves a refused operation free to be
            // sent again.
            markApplied(db, operationId, type, userId);
            return OperationOutcome{true, duplicate, {}};
        });
    } catch (const rows::Rejection& rejection) {
        // The exception has left inTransaction by now, so the refusal is reported after the
        // rollback. Only Rejection is turned into an outcome; a database error goes on to the
        // caller.
        return OperationOutcome{false, false, rejection.what()};
    }
}

} // namespace

Storage::EventPage Storage::eventsAfter(std::int64_t cursor, int limit) {
    return read([&](Connection& db) {
        EventPage page;
        // An empty page hands back the cursor it was asked with, so the reader keeps its place.
        page.nextCursor = cursor;
        // One row more than the page tells whether another page follows.
        auto query = db.prepare("SELECT cursor, entity_type, action, payload, created_at FROM "
                                "events WHERE cursor > ? ORDER BY cursor LIMIT ?");
        // Widened before the addition, so the largest int as limit does not overflow.
        query.with(cursor, static_cast<std::int64_t>(limit) + 1);
        std::string& out = page.eventsJson;
        out = "[";
        int count = 0;
        while (query.next()) {
            // With cursor 10, limit 2 and events 11, 12 and 13, the page holds 11 and 12 and
            // nextCursor is 12. Event 13 only sets hasMore; leaving before nextCursor is updated
            // makes it the first event of the next page.
            if (++count > limit) {
                page.hasMore = true;
                break;
            }
            page.nextCursor = query.integer(0);
            const std::string payload = query.text(3);
            // A payload that is not JSON (a damaged restore) fails the request as it always has.
            if (!Json::accept(payload))
                throw std::runtime_error("event " + std::to_string(page.nextCursor) +
                                         " has a payload that is not JSON");
            // The event is built as text so that the stored payload goes in without being parsed
            // and dumped again. The other strings pass through dump() for their quotes and
            // escapes.
            out += count == 1 ? "{\"cursor\":" : ",{\"cursor\":";
            out += std::to_string(page.nextCursor);
            out += ",\"entity_type\":" + Json(query.text(1)).dump();
            out += ",\"action\":" + Json(query.text(2)).dump();
            out += ",\"payload\":" + payload;
            out += ",\"created_at\":" + Json(query.text(4)).dump() + "}";
        }
        out += "]";
        return page;
    });
}

OperationOutcome Storage::applySale(const std::string& operationId, const Sale& sale,
                                    std::int64_t userId) {
    // The lock comes before the connection, so a writer waiting for its turn holds no connection
    // from the pool. The other apply methods keep the same order.
    std::lock_guard lock(pool_.writeMutex());
    auto db = pool_.acquire();
    // Filled by the callback only when the sale is inserted; it stays empty for a duplicate or an
    // early refusal, which is why the outcome is tested before it is used.
    std::string storedReceiptNumber;
    OperationOutcome outcome = applyOnce(*db, operationId, "sale.create", userId, [&] {
        // The same sale sent again under another operation id is the same sale.
        if (externalIdKnown(*db, "sales", sale.externalId))
            return false;
        storedReceiptNumber = rows::insertSale(*db, sale, userId).receiptNumber;
        // insertSale leaves stock alone, so each line is taken off here, in the same transaction.
        // A product on two lines is changed twice.
        for (const SaleLine& line : sale.lines)
            if (!rows::changeStock(*db, line.productId, -line.quantity))
                throw rows::Rejection("unknown product " + line.productId);
        return true;
    });
    // Told once the sale is committed. Both numbers are of a checked form, so the line is safe
    // to log as it is.
    if (outcome.accepted && !outcome.duplicate && sale.receiptNumber &&
        storedReceiptNumber != *sale.receiptNumber)
        std::fprintf(stderr, "receipt number %s is held by another sale; sale recorded as %s\n",
                     sale.receiptNumber->c_str(), storedReceiptNumber.c_str());
    return outcome;
}

OperationOutcome Storage::applyStockAdjustment(const std::string& operationId,
                                               const StockAdjustment& adjustment,
                                               std::int64_t userId) {
    std::lock_guard lock(pool_.writeMutex());
    auto db = pool_.acquire();
    return applyOnce(*db, operationId, "inventory.adjust", userId, [&] {
        if (externalIdKnown(*db, "stock_adjustments", adjustment.externalId))
            return false;
        // The delta carries its own sign: -3 takes three away. A product that does not exist is
        // refused before the adjustment row is written.
        if (!rows::changeStock(*db, adjustment.productId, adjustment.quantityDelta))
            throw rows::Rejection("unknown product " + adjustment.productId);
        // created_at is the server's time here, while a sale or a return keeps the time sent with
        // it and has the server's in recorded_at.
        db->prepare("INSERT INTO stock_adjustments (external_id, product_id, quantity_delta, "
                    "movement_type, reason, created_at, user_id) VALUES (?, ?, ?, ?, ?, ?, ?)")
            .with(adjustment.externalId, adjustment.productId, adjustment.quantityDelta,
                  adjustment.movementType, adjustment.reason, isoNow(), userId)
            .run();
        return true;
    });
}

OperationOutcome Storage::applyShiftClose(const std::string& operationId, const ShiftClose& shift,
                                          std::int64_t userId) {
    std::lock_guard lock(pool_.writeMutex());
    auto db = pool_.acquire();
    return applyOnce(*db, operationId, "shift.close", userId, [&] {
        if (externalIdKnown(*db, "shift_closes", shift.externalId))
            return false;
        // The figures are stored as they were sent, the difference included; nothing is worked out
        // again. recentShiftCloses later takes "figures" out of the payload text.
        db->prepare("INSERT INTO shift_closes (external_id, opened_at, closed_at, opened_by, "
                    "closed_by, opening_float, counted_cash, expected_cash, difference, payload, "
                    "recorded_at, user_id) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .with(shift.externalId, shift.openedAt, shift.closedAt, shift.openedBy, shift.closedBy,
                  shift.openingFloat, shift.countedCash, shift.expectedCash, shift.difference,
                  shift.payload, isoNow(), userId)
            .run();
        return true;
    });
}

} // namespace ostrel::server
