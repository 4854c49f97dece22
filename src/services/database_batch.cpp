#include "database_batch.h"

#include "local_database_sql.h"

void DatabaseBatch::upsertProduct(const Json& product) {
    m_statements.push_back(localsql::upsertProduct(product));
}

void DatabaseBatch::changeStock(const QString& productId, double delta) {
    m_statements.push_back(localsql::changeStock(productId, delta));
}

void DatabaseBatch::setSetting(const QString& key, const QString& value) {
    m_statements.push_back(localsql::setSetting(key, value));
}

void DatabaseBatch::queueOperation(const QString& operationId, const QString& operationType,
                                   const Json& payload) {
    m_statements.push_back(localsql::queueOperation(operationId, operationType, payload,
                                                    localsql::nextOperationTimestamp()));
}

void DatabaseBatch::markOperationFailed(const QString& operationId, const QString& error) {
    m_statements.push_back(localsql::markOperationFailed(operationId, error));
}

void DatabaseBatch::removeOperation(const QString& operationId) {
    m_statements.push_back(localsql::removeOperation(operationId));
}
