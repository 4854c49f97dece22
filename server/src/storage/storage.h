#pragma once

#include "common/json_input.h"
#include "storage/database.h"
#include "storage/records.h"
#include "storage/user.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ostrel::server {

// All persistent state of the server, behind one class: accounts, products and their change
// feed, applied sync operations, sales and business documents. Records leave this class as JSON
// objects with the keys clients read. Every method takes its own connection from the pool; every
// write runs in one transaction.
class Storage {
public:
    explicit Storage(const std::string& path);

    // Creates the tables in a new, empty database.
    void createSchema();
    // Brings a database made by an earlier version up to the current schema.
    void upgradeSchema();

    // Small key-value settings (the shop's letterhead, ...).
    std::optional<std::string> setting(const std::string& key);
    void setSetting(const std::string& key, const std::string& value);

    // Accounts.
    struct Credentials {
        User user;
        std::string passwordHash;
    };
    std::optional<Credentials> credentialsFor(const std::string& username);
    std::optional<User> userById(std::int64_t id);
    std::int64_t addUser(const User& user, const std::string& passwordHash);
    std::vector<User> users();
    // Each false when there is no account of that name.
    bool setPasswordHash(const std::string& username, const std::string& passwordHash);
    bool setDisabled(const std::string& username, bool disabled);
    bool setRole(const std::string& username, const std::string& role);

    // Products. Every change appends a "product" event with the whole record to the feed.
    // Nothing is returned when the SKU is already in use.
    std::optional<Json> createProduct(const NewProduct& product);
    // Creates many products in one transaction (seeding, synthetic catalogues).
    void createProducts(const std::vector<NewProduct>& products);
    // Creates all of them in one transaction, or none: gives the positions of the products
    // whose SKU is already in use, and then nothing is written.
    std::vector<std::size_t> importProducts(const std::vector<NewProduct>& products);
    // Every product, by SKU.
    Json allProducts();
    std::optional<Json> productById(const std::string& id);
    std::optional<Json> productBySku(const std::string& sku);
    std::int64_t productCount(const std::string& skuPrefix = "");

    // Change feed.
    // A page of the event feed. `eventsJson` is the JSON text of the events array, each stored
    // payload copied in as stored (this server wrote it as JSON), so a large page is not parsed
    // and encoded again.
    struct EventPage {
        std::string eventsJson = "[]";
        std::int64_t nextCursor = 0;
        bool hasMore = false;
    };
    EventPage eventsAfter(std::int64_t cursor, int limit);

    // Sync operations. Each call is one transaction that first checks whether the operation id
    // was accepted before (then nothing is applied again) and records it when it is applied.
    OperationOutcome applySale(const std::string& operationId, const Sale& sale,
                               std::int64_t userId);
    OperationOutcome applyStockAdjustment(const std::string& operationId,
                                          const StockAdjustment& adjustment, std::int64_t userId);
    // A return is checked against its sale and every earlier return of it (from any till): only
    // products of the sale, never more than is left of each, never a refund above what the sale
    // took. Applied once: the stock comes back once, whatever the operation id it comes under.
    OperationOutcome applyReturn(const std::string& operationId, const SaleReturn& saleReturn,
                                 std::int64_t userId);
    // A till's closed shift; the same shift sent again (another operation id) is kept once.
    OperationOutcome applyShiftClose(const std::string& operationId, const ShiftClose& shift,
                                     std::int64_t userId);
    // Closed shifts, latest close first.
    Json recentShiftCloses(int limit);
    // Records a past sale without touching stock (demo history).
    void recordHistoricSales(const std::vector<Sale>& sales);

    // Sales and returns (a negative total), newest first.
    Json recentSales(int limit);

    // Business documents. The number is given per type and year of the issue date.
    Json createDocument(const NewDocument& document, const std::string& numberPrefix,
                        const std::string& typeLabel, std::int64_t userId);
    std::optional<Json> documentById(std::int64_t id);
    Json documentSummaries();
    // False when there is no such document.
    bool setDocumentStatus(std::int64_t id, const std::string& status);

    // A consistent copy of the whole database into `path`, while other threads and processes
    // go on writing.
    void backupInto(const std::string& path);
    // Replaces everything with the content of the database file at `path`.
    void restoreFrom(const std::string& path);

private:
    void rebuildUsersWithUniqueIds();
    // The tables of returns, made when missing (new and older databases alike).
    void createReturnTables();
    // The tenders and discount names sales keep, added to a database made before them.
    void addSaleTenders(Connection& db);
    // The closed shifts' table, added beside the others when missing.
    void createShiftTable(Connection& db);

    template <class Work> auto write(Work&& work) {
        std::lock_guard lock(pool_.writeMutex());
        auto db = pool_.acquire();
        return inTransaction(*db, [&] { return work(*db); });
    }
    template <class Work> auto read(Work&& work) {
        auto db = pool_.acquire();
        return work(*db);
    }

    ConnectionPool pool_;
};

} // namespace ostrel::server
