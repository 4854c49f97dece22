#pragma once

#include "outbox_row.h"
#include "parked_cart_row.h"
#include "product_row.h"
#include "sqlite_connection.h"

#include <QString>
#include <QStringList>
#include <array>
#include <chrono>
#include <nlohmann/json.hpp>
#include <string_view>

// The SQL of the local database: the schema and one statement builder per named operation, shared
// by the single operations of LocalDatabase and by DatabaseBatch.
namespace localsql {

using Json = nlohmann::ordered_json;

inline constexpr int schemaVersion = 1;

// The columns of `products`, in table order.
inline constexpr std::array<std::string_view, 11> productColumns = {"id",
                                                                    "name",
                                                                    "sku",
                                                                    "barcode",
                                                                    "selling_price",
                                                                    "cost_price",
                                                                    "stock_quantity",
                                                                    "low_stock_level",
                                                                    "is_active",
                                                                    "version",
                                                                    "updated_at"};

// The three CREATE TABLE statements, in creation order.
extern const std::array<const char*, 3> createTables;
// What the till adds beside those three, created when missing on every open, so an existing file
// gains it without a change of its version:
// - the journal of cash drawer openings;
// - an index that serves the lists' order (active products by name), so a list read need not sort
//   every row;
// - the server address each outbox operation was made for (outbox_server, keyed by operation id;
//   the outbox table itself stays as it is);
// - the carts parked at the counter;
// - the sales journal (services/journal/sale_journal_sql.h).
extern const std::array<const char*, 7> createTillAdditions;
// The till's shifts (at most one open at a time, its report kept on the row once closed) and the
// cash paid into or out of the drawer during each. Created on every open like the above.
extern const std::array<const char*, 3> createShiftTables;

// Sets up a freshly opened connection: write-ahead log with full sync (an acknowledged write
// survives a crash or power loss), and the tables when the file is new (user_version 0).
void prepareConnection(SqliteConnection& connection);

SqlStatement activeProducts(const QString& search);
// The active products whose barcode or sku is exactly `code` (case and blanks count), those with
// the barcode first, then by name and id: the first row is what a scanned code stands for.
SqlStatement activeProductsWithCode(const QString& code);
// Every stored product whose id is one of `ids` (none for no ids).
SqlStatement productsWithIds(const QStringList& ids);
// Runs a `SELECT * FROM products ...` statement into typed rows (columns in table order), with
// room reserved for `expectedRows`.
std::vector<ProductRow> readProductRows(SqliteConnection& db, const SqlStatement& statement,
                                        size_t expectedRows = 0);
// INSERT OR REPLACE of the columns that a product record holds (other keys ignored), with
// `is_active` stored as 1 for true or 1 and 0 otherwise. The values are bound in place from the
// record into a cached statement, looked up again only when a record holds other columns than
// the one before (a pull page's records all hold the same).
class ProductUpserter {
public:
    explicit ProductUpserter(SqliteConnection& db) : m_db(db) {}
    void upsert(const Json& product);

private:
    SqliteConnection& m_db;
    sqlite3_stmt* m_statement = nullptr;
    unsigned m_columns = 0;
};
// Adds `delta` to the stored stock of one product and raises its stored version by one; every
// other column stays. Both new values come from the row itself, so a change written since the
// caller last read the product is kept.
SqlStatement changeStock(const QString& productId, double delta);
SqlStatement selectSetting(const QString& key);
SqlStatement setSetting(const QString& key, const QString& value);
SqlStatement queueOperation(const QString& operationId, const QString& operationType,
                            const Json& payload, const std::string& clientTimestamp);
// The key of the setting naming the server the till sends to; queueOperation files every new
// operation under it.
inline constexpr const char* outboxServerKey = "outbox_server_address";
// Files the operation under the server named by the outboxServerKey setting (nothing when unset),
// in the same batch as its queueOperation.
SqlStatement fileOperationServer(const QString& operationId);
// Files every operation not yet filed under `address`: those queued before the till recorded
// its server were made for the one it used then.
SqlStatement fileUnfiledOperations(const QString& address);
// The products and the pull's cursor (the setting `cursorKey`) are another server's once the till
// recorded a server other than `address`: both go, so the next pull fetches the new server's
// catalogue from the start.
std::vector<SqlStatement> forgetOtherServersCatalogue(const QString& address,
                                                      const char* cursorKey);
// Not yet refused first, then refused; oldest first within each. With an address, only the
// operations filed under it (and any never filed).
SqlStatement pendingOperations(std::size_t limit, const QString& serverAddress = {});
// Per server other than `address`: how many operations wait for it.
SqlStatement backlogsElsewhere(const QString& address);
SqlStatement pendingOperationCount();
// Every outbox row in queue order (the order of queueing; see nextOperationTimestamp).
SqlStatement outboxRows();
// Runs the outboxRows statement into typed rows, parsing each payload.
std::vector<OutboxRow> readOutboxRows(SqliteConnection& db, const SqlStatement& statement);
SqlStatement markOperationFailed(const QString& operationId, const QString& error);
SqlStatement removeOperation(const QString& operationId);
SqlStatement removeOperationServer(const QString& operationId);

SqlStatement parkCart(const ParkedCartRow& parked);
// Every parked cart, the longest parked first.
SqlStatement parkedCarts();
// One parked cart by id (none or one row).
SqlStatement parkedCart(const QString& id);
// Runs a parkedCarts or parkedCart statement into typed rows, parsing each cart (a cart that is
// not JSON reads as null).
std::vector<ParkedCartRow> readParkedCarts(SqliteConnection& db, const SqlStatement& statement);
SqlStatement removeParkedCart(const QString& id);

// ISO 8601 in UTC: milliseconds always, microseconds only when not zero, then "Z"
// (2024-05-01T09:30:00.125Z, 2024-05-01T09:30:00.125250Z).
std::string formatTimestamp(std::chrono::system_clock::time_point time);
// The outbox is ordered by the text of these stamps, and text order is time order only among
// stamps of one form: "...00.125Z" sorts after "...00.125001Z". So an operation's time is never a
// whole millisecond, and it is strictly later than the one before (each moved on by a microsecond
// where needed): the outbox order is the order of queueing.
long long operationTimeAfter(long long nowMicros, long long previousMicros);
// The current time as an operation's stamp (see above).
std::string nextOperationTimestamp();

} // namespace localsql
