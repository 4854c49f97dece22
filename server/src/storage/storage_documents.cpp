/*
 * Creates, reads and lists business documents and changes their status. createDocument numbers the
 * document, works out its money amounts, stores the header and then its lines, and returns what
 * loadDocument reads back, so a new document and one fetched by id have the same JSON shape.
 * loadDocument works on the connection it is given, which lets it serve both inside that write
 * transaction and in a plain read. The list of summaries has its own shorter query and leaves out
 * the lines.
 */
#include "common/time_util.h"
#include "storage/storage.h"
#include "storage/storage_rows.h"

#include <algorithm>
#include <cstdio>

namespace ostrel::server {
namespace {

// The order here is the order documentRecord reads by position, 0 for id up to 17 for updated_at.
// A column added in the middle shifts all the positions after it.
constexpr const char* documentColumns =
    "id, document_type, document_type_label, document_number, status, counterparty_name, "
    "counterparty_phone, counterparty_email, counterparty_address, issue_date, due_date, "
    "subtotal, discount, tax, total, notes, created_at, updated_at";

// The fields read through optionalText (phone, email, address, due date) are the ones the table
// allows to be NULL.
Json documentRecord(const Statement& row) {
    return Json{{"id", row.integer(0)},
                {"document_type", row.text(1)},
                {"document_type_label", row.text(2)},
                {"document_number", row.text(3)},
                {"status", row.text(4)},
                {"counterparty_name", row.text(5)},
                {"counterparty_phone", rows::optionalText(row, 6)},
                {"counterparty_email", rows::optionalText(row, 7)},
                {"counterparty_address", rows::optionalText(row, 8)},
                {"issue_date", row.text(9)},
                {"due_date", rows::optionalText(row, 10)},
                {"subtotal", row.real(11)},
                {"discount", row.real(12)},
                {"tax", row.real(13)},
                {"total", row.real(14)},
                {"notes", row.text(15)},
                {"created_at", row.text(16)},
                {"updated_at", row.text(17)}};
}

// Gives nullopt for an unknown id, before the lines are queried.
std::optional<Json> loadDocument(Connection& db, std::int64_t id) {
    auto query =
        db.prepare(std::string("SELECT ") + documentColumns + " FROM documents WHERE id = ?");
    query.with(id);
    if (!query.next())
        return std::nullopt;
    Json document = documentRecord(query);

    auto items = db.prepare("SELECT description, quantity, unit_price, line_total FROM "
                            "document_items WHERE document_id = ? ORDER BY line");
    items.with(id);
    // Starts as an array, so a document without lines gives [] and not null.
    Json list = Json::array();
    while (items.next())
        list.push_back(Json{{"description", items.text(0)},
                            {"quantity", items.real(1)},
                            {"unit_price", items.real(2)},
                            {"line_total", items.real(3)}});
    document["items"] = std::move(list);
    return document;
}

} // namespace

// The whole method is one write: the next number is read and used under the write mutex, so two
// threads cannot pick the same one, and a failure on a line leaves no header behind.
Json Storage::createDocument(const NewDocument& document, const std::string& numberPrefix,
                             const std::string& typeLabel, std::int64_t userId) {
    return write([&](Connection& db) {
        // The year comes from the issue date, not from today: "2024-03-15" counts in 2024 even
        // when entered in 2025. The date must begin with a four-digit year; std::stoi throws when
        // it finds no number there.
        int year = std::stoi(document.issueDate.substr(0, 4));
        // With no document of this type and year, MAX is NULL, COALESCE makes it 0 and the
        // sequence starts at 1; with 7 as the highest, the next is 8. An aggregate query always
        // gives one row, so the result of next() is not checked.
        auto next = db.prepare("SELECT COALESCE(MAX(sequence), 0) + 1 FROM documents "
                               "WHERE document_type = ? AND year = ?");
        next.with(document.type, static_cast<std::int64_t>(year));
        next.next();
        std::int64_t sequence = next.integer(0);
        char number[64];
        // Type prefix "A", year 2025 and sequence 7 give "A-2025-0007"; sequence 10000 simply
        // takes five digits. Each type needs its own prefix, since sequences are counted per type
        // and document_number is UNIQUE. The 64 bytes hold a prefix of up to 53 bytes with a
        // four-digit sequence.
        std::snprintf(number, sizeof number, "%s-%04d-%04lld", numberPrefix.c_str(), year,
                      static_cast<long long>(sequence));

        // Each line is rounded before it is added, by the same expression that fills line_total
        // below, so the subtotal agrees with the stored lines. The sum is rounded again because
        // adding doubles leaves small errors: 0.1 + 0.2 gives 0.30000000000000004.
        double subtotal = 0;
        for (const DocumentLine& line : document.lines)
            subtotal += roundMoney(line.quantity * line.unitPrice);
        subtotal = roundMoney(subtotal);
        // A total never goes below zero: subtotal 50, discount 60 and tax 5 give -5, stored as 0.
        // The discount is still stored as 60, so total is not always subtotal - discount + tax.
        double total = std::max(0.0, roundMoney(subtotal - document.discount + document.tax));
        std::string now = isoNow();
        // A caller may give a creation time in the past. updated_at is stored with the same value,
        // so a backdated document does not look recently edited.
        std::string createdAt = document.createdAt.value_or(now);

        db.prepare("INSERT INTO documents (document_type, document_type_label, document_number, "
                   "year, sequence, status, counterparty_name, counterparty_phone, "
                   "counterparty_email, counterparty_address, issue_date, due_date, subtotal, "
                   "discount, tax, total, notes, created_at, updated_at, created_by) "
                   "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
            .with(document.type, typeLabel, std::string(number), static_cast<std::int64_t>(year),
                  sequence, document.status, document.counterpartyName, document.counterpartyPhone,
                  document.counterpartyEmail, document.counterpartyAddress, document.issueDate,
                  document.dueDate, subtotal, document.discount, document.tax, total,
                  document.notes, createdAt, createdAt, userId)
            .run();
        // Taken before the lines are inserted, because each of those inserts changes the last
        // insert id of the connection.
        std::int64_t id = db.lastInsertId();
        // Lines are numbered from 1 in the order given; loadDocument sorts by this number to
        // return them in that order.
        int line = 0;
        for (const DocumentLine& item : document.lines)
            db.prepare("INSERT INTO document_items (document_id, line, description, quantity, "
                       "unit_price, line_total) VALUES (?, ?, ?, ?, ?, ?)")
                .with(id, ++line, item.description, item.quantity, item.unitPrice,
                      roundMoney(item.quantity * item.unitPrice))
                .run();
        // The same connection sees its own uncommitted rows, so the document just inserted is
        // found and the optional holds a value.
        return *loadDocument(db, id);
    });
}

std::optional<Json> Storage::documentById(std::int64_t id) {
    return read([&](Connection& db) { return loadDocument(db, id); });
}

// The positions follow this SELECT, not documentColumns. created_at is compared as text, so its
// values need one common format to sort by time; id puts the later of two equal times first.
Json Storage::documentSummaries() {
    return read([&](Connection& db) {
        auto query = db.prepare("SELECT id, document_type, document_type_label, document_number, "
                                "status, counterparty_name, issue_date, due_date, total, "
                                "created_at FROM documents ORDER BY created_at DESC, id DESC");
        Json list = Json::array();
        while (query.next())
            list.push_back(Json{{"id", query.integer(0)},
                                {"document_type", query.text(1)},
                                {"document_type_label", query.text(2)},
                                {"document_number", query.text(3)},
                                {"status", query.text(4)},
                                {"counterparty_name", query.text(5)},
                                {"issue_date", query.text(6)},
                                {"due_date", rows::optionalText(query, 7)},
                                {"total", query.real(8)},
                                {"created_at", query.text(9)}});
        return list;
    });
}

bool Storage::setDocumentStatus(std::int64_t id, const std::string& status) {
    return write([&](Connection& db) {
        db.prepare("UPDATE documents SET status = ?, updated_at = ? WHERE id = ?")
            .with(status, isoNow(), id)
            .run();
        // SQLite counts the rows the WHERE clause matched, so setting the status a document
        // already has still gives true; only an unknown id gives false.
        return db.changes() > 0;
    });
}

} // namespace ostrel::server
