#pragma once

#include "services/sqlite_connection.h"

#include <QHash>
#include <QString>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

// The till's sales journal: every sale and return made here, kept with its lines after the outbox
// has let go of it, so a receipt can be found, printed again and taken back. Written in the same
// batch as the operation it records, so the two exist together or not at all.
namespace salejournal {

using Json = nlohmann::ordered_json;

inline constexpr const char* createJournal =
    "CREATE TABLE IF NOT EXISTS sale_journal (id TEXT PRIMARY KEY, kind TEXT NOT NULL, "
    "receipt_number TEXT NOT NULL, created_at TEXT NOT NULL, cashier TEXT NOT NULL, "
    "total REAL NOT NULL, original_id TEXT, payload TEXT NOT NULL)";
// Newest first for the list; the receipt number rides along so a search by part of it walks only
// this index, without reading each row.
inline constexpr const char* createJournalByTime =
    "CREATE INDEX IF NOT EXISTS sale_journal_by_time ON sale_journal (created_at, receipt_number)";
inline constexpr const char* createJournalLines =
    "CREATE TABLE IF NOT EXISTS sale_journal_lines (sale_id TEXT NOT NULL, line INTEGER NOT NULL, "
    "product_id TEXT NOT NULL, name TEXT NOT NULL, quantity REAL NOT NULL, "
    "unit_price REAL NOT NULL, discount REAL NOT NULL DEFAULT 0, PRIMARY KEY (sale_id, line))";

inline constexpr const char* saleKind = "sale";
inline constexpr const char* returnKind = "return";
// The setting that bounds the journal, in days; without it the journal keeps 90.
inline constexpr const char* keepDaysKey = "sale_journal_days";
inline constexpr int defaultKeepDays = 90;

struct Line {
    QString productId;
    QString name;
    double quantity = 0;
    double unitPrice = 0;
    // For a sale the line's discount; for a return the line's refund.
    double discount = 0;
};

struct Entry {
    QString id;
    QString kind;
    QString receiptNumber;
    std::string createdAt;
    QString cashier;
    double total = 0;
    QString originalId; // a return's sale, else empty
    Json payload;
    std::vector<Line> lines;
};

// A sale's total from its payload: the lines (quantity x unit price - line discount) less the sale
// discount, never below 0, rounded by the money rule.
double saleTotal(const Json& payload);

// The journal entry of a queued `sale.create` or `sale.return` payload. Tenders and discounts stay
// in the payload as queued; `names` gives each product's name as sold (an unknown id keeps its id).
Entry saleEntry(const Json& payload, const QString& cashier, const QHash<QString, QString>& names);
Entry returnEntry(const Json& payload, const QString& cashier,
                  const QHash<QString, QString>& names);

// The inserts of one entry and its lines.
std::vector<SqlStatement> insertEntry(const Entry& entry);

// The oldest time stamp kept when the journal keeps `days` days up to `now`.
std::string cutoffFor(std::chrono::system_clock::time_point now, int days);
// Removes entries older than the cutoff (lines first), except any still waiting in the outbox.
std::vector<SqlStatement> prune(const std::string& cutoff);

} // namespace salejournal
