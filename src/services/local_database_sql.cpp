/*
 * Turns store operations into SQL text with bound parameters, and turns result rows back into
 * typed structs. Most functions only build a SqlStatement and touch no database;
 * prepareConnection, the read functions and ProductUpserter work on the connection they are given.
 * prepareConnection has to run first, since the other statements rely on its tables. Outbox
 * operations and their server filings live in two tables joined by operation id, and the setting
 * under outboxServerKey decides where new operations are filed. Operation stamps come from one
 * process-wide atomic, which keeps them increasing across threads.
 */
#include "local_database_sql.h"

#include "journal/sale_journal_sql.h"
#include "text_block.h"

#include <QDateTime>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>

namespace localsql {

namespace {

std::string text(const QString& value) {
    return value.toStdString();
}

} // namespace

// These have no IF NOT EXISTS, so running them on a file that already has the tables fails;
// prepareConnection runs them only at user_version 0. The column order of products matters too:
// readProductRows reads SELECT * results by position.
const std::array<const char*, 3> createTables = {
    "CREATE TABLE products (id TEXT PRIMARY KEY, name TEXT NOT NULL, sku TEXT NOT NULL, "
    "barcode TEXT, selling_price REAL NOT NULL, cost_price REAL NOT NULL, "
    "stock_quantity REAL NOT NULL, low_stock_level REAL NOT NULL, is_active INTEGER NOT NULL, "
    "version INTEGER NOT NULL, updated_at TEXT NOT NULL)",
    "CREATE TABLE outbox (operation_id TEXT PRIMARY KEY, operation_type TEXT NOT NULL, "
    "payload_json TEXT NOT NULL, client_timestamp TEXT NOT NULL, "
    "attempts INTEGER NOT NULL DEFAULT 0, last_error TEXT)",
    "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
};

// Run on each open, after createTables, because the index needs the products table to exist.
const std::array<const char*, 7> createTillAdditions = {
    "CREATE TABLE IF NOT EXISTS drawer_journal (id INTEGER PRIMARY KEY, "
    "opened_at TEXT NOT NULL, user_name TEXT NOT NULL, reason TEXT NOT NULL)",
    "CREATE INDEX IF NOT EXISTS products_active_by_name ON products (is_active, name)",
    "CREATE TABLE IF NOT EXISTS outbox_server (operation_id TEXT PRIMARY KEY, "
    "server_address TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS parked_carts (id TEXT PRIMARY KEY, name TEXT NOT NULL, "
    "parked_at TEXT NOT NULL, user_name TEXT NOT NULL, cart TEXT NOT NULL)",
    salejournal::createJournal,
    salejournal::createJournalByTime,
    salejournal::createJournalLines,
};

// The index covers only rows whose closed_at is null, so closed shifts can pile up freely while a
// second open one is rejected by the unique key.
const std::array<const char*, 3> createShiftTables = {
    "CREATE TABLE IF NOT EXISTS shifts (id TEXT PRIMARY KEY, opened_at TEXT NOT NULL, "
    "opened_by TEXT NOT NULL, opening_float REAL NOT NULL, closed_at TEXT, closed_by TEXT, "
    "counted_cash REAL, report_json TEXT)",
    // One open shift at a time: every open row has the same key in this index.
    "CREATE UNIQUE INDEX IF NOT EXISTS shifts_one_open ON shifts (closed_at IS NULL) "
    "WHERE closed_at IS NULL",
    "CREATE TABLE IF NOT EXISTS shift_cash_movements (id TEXT PRIMARY KEY, "
    "shift_id TEXT NOT NULL REFERENCES shifts (id), "
    "kind TEXT NOT NULL CHECK (kind IN ('pay_in', 'pay_out')), "
    "amount REAL NOT NULL CHECK (amount > 0), reason TEXT NOT NULL, user_name TEXT NOT NULL, "
    "created_at TEXT NOT NULL)",
};

void prepareConnection(SqliteConnection& connection) {
    connection.exec("PRAGMA journal_mode = WAL");
    connection.exec("PRAGMA synchronous = FULL");
    // Milliseconds: a statement that meets another connection's lock retries for up to 5 seconds
    // before it fails as busy.
    connection.exec("PRAGMA busy_timeout = 5000");
    // Lists walk the name index (searches too, filtering as they go); a sort that remains, such
    // as a code lookup's, would spill to temporary files with SQLite's small default cache from a
    // few ten thousand rows on.
    connection.exec("PRAGMA cache_size = -32000");
    connection.exec("PRAGMA temp_store = MEMORY");
    // Creation is one transaction, so a crash in the middle leaves a new, empty file, not a file
    // with some of the tables and version 0.
    connection.exec("BEGIN IMMEDIATE");
    try {
        // Read inside the write transaction, so a second opener that had to wait for the lock sees
        // the version the first one committed and skips creation.
        const auto version = connection.query({"PRAGMA user_version", {}});
        if (version.front().front().get<int>() == 0) {
            for (const char* create : createTables) {
                connection.exec(create);
            }
            connection.exec("PRAGMA user_version = " + std::to_string(schemaVersion));
        }
        for (const char* create : createTillAdditions) {
            connection.exec(create);
        }
        for (const char* create : createShiftTables) {
            connection.exec(create);
        }
        connection.exec("COMMIT");
    } catch (...) {
        // Ends the transaction before the error leaves, so the connection isn't left inside a
        // half-done setup.
        connection.exec("ROLLBACK");
        throw;
    }
}

// A blank search takes the statement without LIKE, which the (is_active, name) index can serve in
// order. Otherwise the trimmed text is wrapped, so " cola " becomes "%cola%".
SqlStatement activeProducts(const QString& search) {
    const QString trimmed = search.trimmed();
    if (trimmed.isEmpty()) {
        return {"SELECT * FROM products WHERE is_active = 1 ORDER BY name", {}};
    }
    // "%" and "_" in the text are left as they are: they act as LIKE wildcards.
    const std::string pattern = "%" + text(trimmed) + "%";
    // A product without a barcode can still match by name or sku: NULL LIKE gives NULL, and NULL
    // OR true is true.
    return {"SELECT * FROM products WHERE is_active = 1 AND "
            "(name LIKE ? OR sku LIKE ? OR barcode LIKE ?) ORDER BY name",
            {pattern, pattern, pattern}};
}

SqlStatement activeProductsWithCode(const QString& code) {
    // A plain scan of the table (no index on either column): a few milliseconds at 50,000 rows.
    const std::string value = text(code);
    // "barcode IS NOT ?" is 0 for a barcode match and 1 otherwise, a null barcode included, so
    // barcode matches sort first. For code "123", a product with barcode 123 wins over one with
    // sku 123, whatever their names. With <> a null barcode would give NULL, which SQLite sorts
    // before 0, putting a sku match ahead.
    return {"SELECT * FROM products WHERE is_active = 1 AND (barcode = ? OR sku = ?) "
            "ORDER BY barcode IS NOT ?, name, id LIMIT 1",
            {value, value, value}};
}

// Three ids give "IN (?, ?, ?)"; no ids give "IN ()", which SQLite accepts and which matches
// nothing. Each id uses one bound parameter, so the caller must keep the list below SQLite's
// parameter limit. A repeated id still yields its row once, and rows come in no set order.
SqlStatement productsWithIds(const QStringList& ids) {
    SqlStatement statement{"SELECT * FROM products WHERE id IN (", {}};
    for (const QString& id : ids) {
        // Empty params mark the first id, so this test has to come before the push_back.
        statement.sql += statement.params.empty() ? "?" : ", ?";
        statement.params.push_back(text(id));
    }
    statement.sql += ")";
    return statement;
}

namespace {

// Copies the column into a QString, so the result stays valid after the statement steps to its
// next row, when SQLite's own buffer may go.
QString columnText(sqlite3_stmt* row, int column) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(row, column));
}

} // namespace

std::vector<ProductRow> readProductRows(SqliteConnection& db, const SqlStatement& statement,
                                        size_t expectedRows) {
    std::vector<ProductRow> rows;
    // Only a hint: with 0, or with more rows than expected, the vector grows as usual.
    rows.reserve(expectedRows);
    // The rows' texts share blocks: five allocations a row would cost more time than the rest of
    // the read and leave the heap in small holes once the list is replaced.
    TextBlockWriter texts;
    const auto blockText = [&texts](sqlite3_stmt* row, int column) {
        return texts.add(reinterpret_cast<const char*>(sqlite3_column_text(row, column)),
                         sqlite3_column_bytes(row, column));
    };
    db.forEachRow(statement, [&rows, &blockText](sqlite3_stmt* row) {
        // Columns in table order: id, name, sku, barcode, selling_price, cost_price,
        // stock_quantity, low_stock_level, is_active, version, updated_at.
        ProductRow product;
        product.id = blockText(row, 0);
        product.name = blockText(row, 1);
        product.sku = blockText(row, 2);
        // barcode is the one column here that the schema lets be null; the field keeps its default
        // in that case.
        if (sqlite3_column_type(row, 3) != SQLITE_NULL) {
            product.barcode = blockText(row, 3);
        }
        product.sellingPrice = sqlite3_column_double(row, 4);
        product.costPrice = sqlite3_column_double(row, 5);
        product.stockQuantity = sqlite3_column_double(row, 6);
        product.lowStockLevel = sqlite3_column_double(row, 7);
        product.isActive = sqlite3_column_int64(row, 8) == 1;
        product.version = sqlite3_column_int64(row, 9);
        product.updatedAt = blockText(row, 10);
        rows.push_back(std::move(product));
    });
    return rows;
}

namespace {

constexpr size_t isActiveColumn = 8;
// Stops the build if the column list is reordered without moving this index, which would otherwise
// write the active flag into another column.
static_assert(productColumns[isActiveColumn] == "is_active");

// The record's value for each column (null where it has no such key) and the columns an upsert
// writes, bit i for productColumns[i]: `is_active` always, every other one the record holds.
using ProductValues = std::array<const Json*, productColumns.size()>;
unsigned upsertedColumns(const Json& product, ProductValues& values) {
    // A record with id, name and sku gives bits 0, 1 and 2 plus bit 8: 7 + 256 = 263.
    unsigned columns = 1u << isActiveColumn;
    for (size_t i = 0; i < productColumns.size(); ++i) {
        const auto it = product.find(productColumns[i]);
        // Points into the record, so the record must outlive `values`. A key holding JSON null
        // still counts as held and is written as null.
        values[i] = it != product.end() ? &*it : nullptr;
        if (values[i]) {
            columns |= 1u << i;
        }
    }
    return columns;
}

// Column names come from the table, never from the record.
std::string upsertSql(unsigned columns) {
    // Names and marks grow together, in table order; upsert binds in that same order. Mask 263
    // gives "(id, name, sku, is_active) VALUES (?, ?, ?, ?)".
    std::string names;
    std::string marks;
    for (size_t i = 0; i < productColumns.size(); ++i) {
        if (columns & (1u << i)) {
            names += (names.empty() ? "" : ", ") + std::string(productColumns[i]);
            marks += marks.empty() ? "?" : ", ?";
        }
    }
    return "INSERT OR REPLACE INTO products (" + names + ") VALUES (" + marks + ")";
}

// `is_active` as stored: true or 1 is 1; anything else, or no key, is 0.
int activeFlag(const Json* value) {
    // The number 1.0 also counts as 1, while the string "1" and JSON null give 0.
    return value && (value->is_boolean() ? value->get<bool>() : value->is_number() && *value == 1)
               ? 1
               : 0;
}

} // namespace

// REPLACE deletes the old row and inserts a new one, so columns missing from the record don't keep
// their stored values: an omitted barcode becomes null, and an omitted NOT NULL column makes the
// write fail.
void ProductUpserter::upsert(const Json& product) {
    ProductValues values{};
    const unsigned columns = upsertedColumns(product, values);
    if (!m_statement || columns != m_columns) {
        m_statement = m_db.cached(upsertSql(columns));
        m_columns = columns;
    }
    // SQLite numbers parameters from 1. The index advances only for columns present in the SQL, so
    // skipped columns leave no gap.
    int index = 1;
    for (size_t i = 0; i < productColumns.size(); ++i) {
        if (i == isActiveColumn) {
            m_db.bindInPlace(m_statement, index++, Json(activeFlag(values[i])));
        } else if (values[i]) {
            m_db.bindInPlace(m_statement, index++, *values[i]);
        }
    }
    m_db.runBound(m_statement);
}

// With delta -2, a row at stock 10 and version 4 becomes stock 8 and version 5. An unknown id
// updates no row and raises no error.
SqlStatement changeStock(const QString& productId, double delta) {
    return {"UPDATE products SET stock_quantity = stock_quantity + ?, version = version + 1 "
            "WHERE id = ?",
            {delta, text(productId)}};
}

SqlStatement selectSetting(const QString& key) {
    return {"SELECT value FROM settings WHERE key = ? LIMIT 1", {text(key)}};
}

SqlStatement setSetting(const QString& key, const QString& value) {
    return {"INSERT OR REPLACE INTO settings (key, value) VALUES (?, ?)", {text(key), text(value)}};
}

// Starting at attempts 0 puts the operation in the group that pendingOperations sends first. dump
// throws if a string in the payload is not valid UTF-8.
SqlStatement queueOperation(const QString& operationId, const QString& operationType,
                            const Json& payload, const std::string& clientTimestamp) {
    return {"INSERT INTO outbox (operation_id, operation_type, payload_json, client_timestamp, "
            "attempts) VALUES (?, ?, ?, ?, ?)",
            {text(operationId), text(operationType), payload.dump(), clientTimestamp, 0}};
}

// The address is read by the statement itself when it runs; with no such setting the SELECT yields
// no row, so nothing is inserted.
SqlStatement fileOperationServer(const QString& operationId) {
    return {"INSERT OR REPLACE INTO outbox_server (operation_id, server_address) "
            "SELECT ?, value FROM settings WHERE key = ?",
            {text(operationId), std::string(outboxServerKey)}};
}

// OR IGNORE skips operations that already have a filing, so their recorded server stays.
SqlStatement fileUnfiledOperations(const QString& address) {
    return {"INSERT OR IGNORE INTO outbox_server (operation_id, server_address) "
            "SELECT operation_id, ? FROM outbox",
            {text(address)}};
}

// Both deletes compare `address` with the recorded server, so they must run before the new address
// is stored; afterwards the two would be equal and nothing would go. With no server recorded,
// EXISTS is false and nothing is deleted either.
std::vector<SqlStatement> forgetOtherServersCatalogue(const QString& address,
                                                      const char* cursorKey) {
    const std::string otherServerOnRecord =
        "EXISTS (SELECT 1 FROM settings WHERE key = ? AND value <> ?)";
    return {{"DELETE FROM products WHERE " + otherServerOnRecord,
             {std::string(outboxServerKey), text(address)}},
            {"DELETE FROM settings WHERE key = ? AND " + otherServerOnRecord,
             {std::string(cursorKey), std::string(outboxServerKey), text(address)}}};
}

// "attempts > 0" is 0 or 1, so operations refused once and seven times rank alike and only their
// stamps order them. NOT EXISTS, unlike a join, keeps operations that have no filing.
SqlStatement pendingOperations(std::size_t limit, const QString& serverAddress) {
    if (serverAddress.isEmpty()) {
        return {"SELECT * FROM outbox ORDER BY attempts > 0, client_timestamp LIMIT ?",
                {static_cast<long long>(limit)}};
    }
    return {"SELECT * FROM outbox WHERE NOT EXISTS (SELECT 1 FROM outbox_server s WHERE "
            "s.operation_id = outbox.operation_id AND s.server_address <> ?) "
            "ORDER BY attempts > 0, client_timestamp LIMIT ?",
            {text(serverAddress), static_cast<long long>(limit)}};
}

// The inner join leaves out operations without a filing, and filings whose operation is no longer
// in the outbox.
SqlStatement backlogsElsewhere(const QString& address) {
    return {"SELECT s.server_address AS address, COUNT(*) AS total FROM outbox o "
            "JOIN outbox_server s ON s.operation_id = o.operation_id "
            "WHERE s.server_address <> ? GROUP BY s.server_address ORDER BY s.server_address",
            {text(address)}};
}

SqlStatement pendingOperationCount() {
    return {"SELECT COUNT(*) AS total FROM outbox", {}};
}

SqlStatement outboxRows() {
    // rowid only breaks ties between equal stamps, which queueing never writes.
    return {"SELECT operation_id, operation_type, payload_json, client_timestamp, attempts, "
            "last_error FROM outbox ORDER BY client_timestamp, rowid",
            {}};
}

std::vector<OutboxRow> readOutboxRows(SqliteConnection& db, const SqlStatement& statement) {
    std::vector<OutboxRow> rows;
    db.forEachRow(statement, [&rows](sqlite3_stmt* row) {
        OutboxRow operation;
        operation.operationId = columnText(row, 0);
        operation.operationType = columnText(row, 1);
        const auto* payload = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
        // With exceptions off, unreadable text gives a discarded value, replaced by null below, so
        // one bad payload doesn't fail the whole read.
        operation.payload = Json::parse(payload, payload + sqlite3_column_bytes(row, 2), nullptr,
                                        /*allow_exceptions=*/false);
        if (operation.payload.is_discarded()) {
            operation.payload = nullptr;
        }
        operation.clientTimestamp = columnText(row, 3);
        operation.attempts = sqlite3_column_int64(row, 4);
        if (sqlite3_column_type(row, 5) != SQLITE_NULL) {
            operation.lastError = columnText(row, 5);
        }
        rows.push_back(std::move(operation));
    });
    return rows;
}

// The first failure moves the operation behind those not yet refused. Only the latest error text
// is kept.
SqlStatement markOperationFailed(const QString& operationId, const QString& error) {
    return {"UPDATE outbox SET attempts = attempts + 1, last_error = ? WHERE operation_id = ?",
            {text(error), text(operationId)}};
}

SqlStatement removeOperation(const QString& operationId) {
    return {"DELETE FROM outbox WHERE operation_id = ?", {text(operationId)}};
}

// No foreign key links the two tables, so removing the outbox row leaves its filing in place; this
// deletes it.
SqlStatement removeOperationServer(const QString& operationId) {
    return {"DELETE FROM outbox_server WHERE operation_id = ?", {text(operationId)}};
}

SqlStatement parkCart(const ParkedCartRow& parked) {
    return {
        "INSERT INTO parked_carts (id, name, parked_at, user_name, cart) VALUES (?, ?, ?, ?, ?)",
        {text(parked.id), text(parked.name), text(parked.parkedAt), text(parked.userName),
         parked.cart.dump()}};
}

// rowid puts carts with the same parked_at in a steady order.
SqlStatement parkedCarts() {
    return {"SELECT id, name, parked_at, user_name, cart FROM parked_carts "
            "ORDER BY parked_at, rowid",
            {}};
}

SqlStatement parkedCart(const QString& id) {
    return {"SELECT id, name, parked_at, user_name, cart FROM parked_carts WHERE id = ?",
            {text(id)}};
}

// Reads by position, so the SELECT lists of parkedCarts and parkedCart must keep the same column
// order.
std::vector<ParkedCartRow> readParkedCarts(SqliteConnection& db, const SqlStatement& statement) {
    std::vector<ParkedCartRow> rows;
    db.forEachRow(statement, [&rows](sqlite3_stmt* row) {
        ParkedCartRow parked;
        parked.id = columnText(row, 0);
        parked.name = columnText(row, 1);
        parked.parkedAt = columnText(row, 2);
        parked.userName = columnText(row, 3);
        const auto* cart = reinterpret_cast<const char*>(sqlite3_column_text(row, 4));
        parked.cart = Json::parse(cart, cart + sqlite3_column_bytes(row, 4), nullptr,
                                  /*allow_exceptions=*/false);
        if (parked.cart.is_discarded()) {
            parked.cart = nullptr;
        }
        rows.push_back(std::move(parked));
    });
    return rows;
}

SqlStatement removeParkedCart(const QString& id) {
    return {"DELETE FROM parked_carts WHERE id = ?", {text(id)}};
}

std::string formatTimestamp(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto micros = duration_cast<microseconds>(time.time_since_epoch()).count();
    long long seconds = micros / 1'000'000;
    long long fraction = micros % 1'000'000;
    // Division truncates toward zero, so a time before 1970 leaves a negative remainder. For -1
    // microsecond, seconds 0 and fraction -1 become -1 and 999999, giving 23:59:59.999999 of the
    // day before.
    if (fraction < 0) {
        fraction += 1'000'000;
        --seconds;
    }
    const QDateTime utc = QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
    std::string stamp = utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toStdString();
    // Room for the dot, six digits and the terminating zero.
    char digits[8];
    if (fraction % 1000 == 0) {
        std::snprintf(digits, sizeof digits, ".%03lld", fraction / 1000);
    } else {
        std::snprintf(digits, sizeof digits, ".%06lld", fraction);
    }
    return stamp + digits + "Z";
}

// If now is 5000 and previous 4999, the maximum is 5000, a whole millisecond, so the result is
// 5001. If the clock steps back to 4000 after 5001, the result is 5002.
long long operationTimeAfter(long long nowMicros, long long previousMicros) {
    long long time = std::max(nowMicros, previousMicros + 1);
    if (time % 1000 == 0) {
        ++time;
    }
    return time;
}

std::string nextOperationTimestamp() {
    using namespace std::chrono;
    static std::atomic<long long> last{0};
    const long long now =
        duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    long long previous = last.load();
    long long time = operationTimeAfter(now, previous);
    // On failure compare_exchange_weak loads the current value into `previous`, and the time is
    // worked out again from it. Two threads therefore can't take the same stamp.
    while (!last.compare_exchange_weak(previous, time)) {
        time = operationTimeAfter(now, previous);
    }
    return formatTimestamp(system_clock::time_point(microseconds(time)));
}

} // namespace localsql
