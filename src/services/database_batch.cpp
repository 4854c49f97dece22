#include "database_batch.h"

#include "local_database_sql.h"

#include <type_traits>

namespace {

// The id as the products table stores it (text); a record without a text id cannot be stored.
QString productIdOf(const nlohmann::ordered_json& product) {
    const auto it = product.find("id");
    return it != product.end() && it->is_string() ? QString::fromStdString(it->get<std::string>())
                                                  : QString();
}

} // namespace

void DatabaseBatch::upsertProduct(Json product) {
    noteProduct(productIdOf(product));
    m_writes.push_back(ProductUpsert{std::move(product)});
}

void DatabaseBatch::changeStock(const QString& productId, double delta) {
    m_writes.push_back(localsql::changeStock(productId, delta));
    noteProduct(productId);
}

void DatabaseBatch::noteProduct(const QString& productId) {
    // A pull page holds each product once; a sale lists each line's product once too, so the
    // check below only runs over short lists in practice.
    if (m_changedProductIds.isEmpty() || m_changedProductIds.constLast() != productId) {
        m_changedProductIds.append(productId);
    }
}

void DatabaseBatch::setSetting(const QString& key, const QString& value) {
    m_writes.push_back(localsql::setSetting(key, value));
}

void DatabaseBatch::queueOperation(const QString& operationId, const QString& operationType,
                                   const Json& payload) {
    m_writes.push_back(localsql::queueOperation(operationId, operationType, payload,
                                                localsql::nextOperationTimestamp()));
    // The server it is made for, committed with it: it is sent there only.
    m_writes.push_back(localsql::fileOperationServer(operationId));
    m_lastQueuedPayload = payload;
    m_changesOutbox = true;
}

void DatabaseBatch::markOperationFailed(const QString& operationId, const QString& error) {
    m_writes.push_back(localsql::markOperationFailed(operationId, error));
    m_changesOutbox = true;
}

void DatabaseBatch::removeOperation(const QString& operationId) {
    m_writes.push_back(localsql::removeOperation(operationId));
    m_writes.push_back(localsql::removeOperationServer(operationId));
    m_changesOutbox = true;
}

void DatabaseBatch::recordInJournal(const salejournal::Entry& entry) {
    for (SqlStatement& statement : salejournal::insertEntry(entry)) {
        m_writes.push_back(std::move(statement));
    }
}

void DatabaseBatch::pruneJournal(const std::string& cutoff) {
    for (SqlStatement& statement : salejournal::prune(cutoff)) {
        m_writes.push_back(std::move(statement));
    }
}

void DatabaseBatch::run(SqliteConnection& db, const std::vector<Write>& writes) {
    localsql::ProductUpserter products(db);
    for (const Write& write : writes) {
        std::visit(
            [&](const auto& step) {
                if constexpr (std::is_same_v<std::decay_t<decltype(step)>, ProductUpsert>) {
                    products.upsert(step.product);
                } else {
                    db.execute(step);
                }
            },
            write);
    }
}
