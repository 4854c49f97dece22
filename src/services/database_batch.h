#pragma once

#include "journal/sale_journal_sql.h"
#include "sqlite_connection.h"

#include <QString>
#include <QStringList>
#include <nlohmann/json.hpp>
#include <variant>
#include <vector>

// Writes collected on the interface thread and carried out by LocalDatabase::transaction as one
// transaction: all of them take effect, or none (a sale: its outbox operation and every product
// whose stock it lowers). A method named like a LocalDatabase operation takes the same arguments
// as that operation.
class DatabaseBatch {
public:
    using Json = nlohmann::ordered_json;
    // A product record to upsert (kept as it came, bound straight from it when the batch runs).
    struct ProductUpsert {
        Json product;
    };
    using Write = std::variant<SqlStatement, ProductUpsert>;

    // Pass the record by move where the caller has no further use for it (a pulled page).
    void upsertProduct(Json product);
    // Adds `delta` (negative for a sale or a removal) to the product's stored stock and raises its
    // stored version, both taken from the row as it is when the transaction runs.
    void changeStock(const QString& productId, double delta);
    void setSetting(const QString& key, const QString& value);
    // The time stamp is taken now, when the operation is added. The operation is filed under the
    // server the till sends to (LocalDatabase::setServerAddress) when the batch runs.
    void queueOperation(const QString& operationId, const QString& operationType,
                        const Json& payload);
    void markOperationFailed(const QString& operationId, const QString& error);
    void removeOperation(const QString& operationId);
    // The sales journal's entry of a sale or return queued in the same batch.
    void recordInJournal(const salejournal::Entry& entry);
    // Removes journal entries older than the cutoff that are no longer in the outbox.
    void pruneJournal(const std::string& cutoff);
    // A write of the caller's own that belongs with the others (a shift's close beside its
    // queued operation).
    void add(SqlStatement statement) { m_writes.push_back(std::move(statement)); }

    // One of a run of large batches that follow each other (a pull's pages): the write-ahead log
    // is checkpointed by the next batch without it (SqliteConnection::holdCheckpoints).
    void deferCheckpoint() { m_defersCheckpoint = true; }
    bool defersCheckpoint() const { return m_defersCheckpoint; }

    bool isEmpty() const { return m_writes.empty(); }
    // The payload of the operation queued last (null before any): what its journal entry reads.
    const Json& lastQueuedPayload() const { return m_lastQueuedPayload; }
    // What the batch writes, for the change announcements once it has committed: the products it
    // stores or changes (in the order added, repeats kept out) and whether it touches the outbox.
    const QStringList& changedProductIds() const { return m_changedProductIds; }
    bool changesOutbox() const { return m_changesOutbox; }
    std::vector<Write> takeWrites() { return std::move(m_writes); }
    // Carries out `writes` in order on `db`, in the caller's transaction.
    static void run(SqliteConnection& db, const std::vector<Write>& writes);

private:
    void noteProduct(const QString& productId);

    std::vector<Write> m_writes;
    QStringList m_changedProductIds;
    bool m_changesOutbox = false;
    bool m_defersCheckpoint = false;
    Json m_lastQueuedPayload;
};
