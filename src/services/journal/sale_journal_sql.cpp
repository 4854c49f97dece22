/*
 * Turns a queued sale or return payload into a journal entry, an entry into its inserts, and a
 * cutoff into the deletes that trim the journal. Nothing here runs SQL: the statements go back to
 * the caller and must run in the order given. The payload's external id becomes the entry's id,
 * which the line rows refer to and which trimming compares with the outbox's operation ids.
 */
#include "sale_journal_sql.h"

#include "core/number_text.h"
#include "services/json_reply.h"
#include "services/local_database_sql.h"

#include <algorithm>

namespace salejournal {

namespace {

using jsonreply::numberAt;
using jsonreply::textAt;

// The payload's items as journal lines; `amountKey` is the line's discount or refund.
std::vector<Line> linesOf(const Json& payload, const char* amountKey,
                          const QHash<QString, QString>& names) {
    std::vector<Line> lines;
    const auto items = payload.find("items");
    // A payload without an items array still makes an entry, only one with no lines.
    if (items == payload.end() || !items->is_array()) {
        return lines;
    }
    for (const Json& item : *items) {
        Line line;
        line.productId = textAt(item, "product_id");
        line.name = names.value(line.productId, line.productId);
        line.quantity = numberAt(item, "quantity");
        line.unitPrice = numberAt(item, "unit_price");
        line.discount = numberAt(item, amountKey);
        lines.push_back(std::move(line));
    }
    return lines;
}

// Fills what sales and returns have in common; the callers add the total, the lines and, for a
// return, the original sale. The whole payload is copied in.
Entry entryOf(const Json& payload, const char* kind, const QString& cashier) {
    Entry entry;
    entry.id = textAt(payload, "external_id");
    entry.kind = QString::fromLatin1(kind);
    entry.receiptNumber = textAt(payload, "receipt_number");
    entry.createdAt = textAt(payload, "client_created_at").toStdString();
    entry.cashier = cashier;
    entry.payload = payload;
    return entry;
}

} // namespace

double saleTotal(const Json& payload) {
    double total = 0;
    const auto items = payload.find("items");
    if (items != payload.end() && items->is_array()) {
        for (const Json& item : *items) {
            // Lines of 2 x 3.50 less 1.00 and 1 x 4.00 add up to 10.00; a sale discount of 2.50
            // then leaves 7.50. Rounding happens once, on the final sum, not line by line.
            total += numberAt(item, "quantity") * numberAt(item, "unit_price") -
                     numberAt(item, "discount");
        }
    }
    return numbertext::roundHalfAwayFromZero(std::max(0.0, total - numberAt(payload, "discount")));
}

Entry saleEntry(const Json& payload, const QString& cashier, const QHash<QString, QString>& names) {
    Entry entry = entryOf(payload, saleKind, cashier);
    entry.total = saleTotal(payload);
    entry.lines = linesOf(payload, "discount", names);
    return entry;
}

Entry returnEntry(const Json& payload, const QString& cashier,
                  const QHash<QString, QString>& names) {
    Entry entry = entryOf(payload, returnKind, cashier);
    // A return's total is stored negative, so a refund of 12.50 becomes -12.50, while the refunds
    // on its lines keep their positive sign.
    entry.total = -numberAt(payload, "refund_total");
    entry.originalId = textAt(payload, "sale_id");
    entry.lines = linesOf(payload, "refund", names);
    return entry;
}

// The entry's row comes first and its lines follow in payload order. The id is the table's primary
// key, so inserting the same entry twice breaks that constraint instead of adding a duplicate.
std::vector<SqlStatement> insertEntry(const Entry& entry) {
    std::vector<SqlStatement> statements;
    statements.push_back(
        {"INSERT INTO sale_journal (id, kind, receipt_number, created_at, cashier, total, "
         "original_id, payload) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
         {entry.id.toStdString(), entry.kind.toStdString(), entry.receiptNumber.toStdString(),
          entry.createdAt, entry.cashier.toStdString(), entry.total,
          entry.originalId.isEmpty() ? Json(nullptr) : Json(entry.originalId.toStdString()),
          entry.payload.dump()}});
    // Raised before use, so the lines are numbered from 1; with the sale id this forms their
    // primary key and later gives the reading order.
    long long number = 0;
    for (const Line& line : entry.lines) {
        statements.push_back(
            {"INSERT INTO sale_journal_lines (sale_id, line, product_id, name, quantity, "
             "unit_price, discount) VALUES (?, ?, ?, ?, ?, ?, ?)",
             {entry.id.toStdString(), ++number, line.productId.toStdString(),
              line.name.toStdString(), line.quantity, line.unitPrice, line.discount}});
    }
    return statements;
}

std::string cutoffFor(std::chrono::system_clock::time_point now, int days) {
    // Counts spans of 24 hours, not calendar days: 90 days are 2160 hours back from now, whatever
    // the local clock did in between.
    return localsql::formatTimestamp(now - std::chrono::hours(24) * days);
}

// The lines have to go first because their sale ids are looked up in the entries' table; the other
// way round they would be orphaned. Both statements must keep the same condition, or entries and
// lines would part.
std::vector<SqlStatement> prune(const std::string& cutoff) {
    // Stamps of one form compare as text (see localsql::formatTimestamp); a whole-millisecond
    // cutoff sorts before the microsecond stamps of the same millisecond, so nothing at the
    // cutoff itself is lost.
    return {{"DELETE FROM sale_journal_lines WHERE sale_id IN (SELECT id FROM sale_journal "
             "WHERE created_at < ? AND id NOT IN (SELECT operation_id FROM outbox))",
             {cutoff}},
            {"DELETE FROM sale_journal WHERE created_at < ? "
             "AND id NOT IN (SELECT operation_id FROM outbox)",
             {cutoff}}};
}

} // namespace salejournal
