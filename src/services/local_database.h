#pragma once

#include "database_batch.h"
#include "database_error.h"
#include "database_worker.h"
#include "outbox_row.h"
#include "product_row.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>
#include <vector>

// The program's own SQLite store: the copy of the product list, the outbox of operations recorded
// on this device and not yet accepted by the server, and the settings (the sync cursor). A thin
// layer of named operations over plain SQL. Every operation is asynchronous: its statements run
// on one background worker over one connection, in the order the operations were called, and
// complete on the caller's event loop. Failures are thrown as DatabaseError at co_await.
//
// Rows are JSON objects read by key (column name -> value); REAL columns come back as doubles.
//
// Arguments are taken by reference and fully read before an operation first suspends, so
// temporaries are fine (g++ 12 mishandles by-value arguments of awaited coroutine calls).
//
// After a write has committed, it announces what changed (productsChanged, outboxChanged), so every
// screen that shows local data follows the store instead of guessing when to read again.
class LocalDatabase : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the root")
public:
    using Json = nlohmann::ordered_json;

    static constexpr const char* fileName = "vemo_pos.db";
    static constexpr const char* syncCursorKey = "sync_cursor";
    // The most outbox operations one push sends.
    static constexpr std::size_t outboxBatchSize = 200;

    // Opens nothing: the file is opened by the first operation and stays open. `folder` is where
    // the file lives; empty means the per-user application data folder (created when missing).
    explicit LocalDatabase(QString folder = {}, QObject* parent = nullptr);
    ~LocalDatabase() override;

    QString filePath() const { return m_path; }

    // The open database: the worker that owns the one connection. The first use opens the file
    // (creating it and its tables when new); every later use, and every use that arrives while the
    // open runs, gets the same connection.
    QCoro::Task<DatabaseWorker*> instance();

    // Active products ordered by name; with a non-blank `search`, only those whose name, sku or
    // barcode is LIKE "%search%" (trimmed; "%" and "_" stay wildcards, ASCII case ignored).
    QCoro::Task<std::vector<Json>> products(const QString& search = {});
    // The same rows and order as `products`, read straight into typed rows (the lists use this).
    QCoro::Task<std::vector<ProductRow>> productRows(const QString& search = {});
    // The active product a scanned code stands for: the one whose barcode is exactly `code`, else
    // the one whose sku is (the first by name where several share it); nothing when none does.
    QCoro::Task<std::optional<ProductRow>> productWithCode(const QString& code);
    // The stored rows of these products, active or not, typed; unknown ids are left out. Any
    // number of ids: they are looked up a few hundred per statement.
    QCoro::Task<std::vector<ProductRow>> productRowsWithIds(const QStringList& ids);
    // INSERT OR REPLACE of the product columns the record holds (other keys are ignored);
    // `is_active` is stored as 1 for true or the number 1, else 0. A missing NOT NULL column fails.
    QCoro::Task<void> upsertProduct(const Json& product);

    QCoro::Task<std::optional<QString>> setting(const QString& key);
    QCoro::Task<void> setSetting(const QString& key, const QString& value);

    // Plain INSERT into the outbox, stamped with the current UTC time; a known id fails.
    QCoro::Task<void> queueOperation(const QString& operationId, const QString& operationType,
                                     const Json& payload);
    // At most outboxBatchSize outbox rows: those the server has not refused yet (attempts 0) first,
    // oldest client_timestamp first, then the refused ones, oldest first. So operations the server
    // refuses for good never keep newer ones from being sent, and are still sent again whenever a
    // batch has room.
    // With `serverAddress`, only operations made for that server (and any older than the
    // till's record of servers): an operation is sent only where it was made.
    QCoro::Task<std::vector<Json>> pendingOperations(const QString& serverAddress = {});
    // The server the till sends to from now on: every operation queued after this is filed under
    // it. The first call also files the operations queued before the till recorded a server. A
    // server other than the recorded one drops the stored products and the pull's cursor: the
    // next pull fetches its whole catalogue.
    QCoro::Task<void> setServerAddress(const QString& address);
    // The operations waiting for servers other than `address`, counted per server.
    QCoro::Task<std::vector<ServerBacklog>> backlogsElsewhere(const QString& address);
    QCoro::Task<qint64> pendingOperationCount();
    // Every outbox row, refused ones included, in the order they were queued (oldest first).
    QCoro::Task<std::vector<OutboxRow>> outboxRows();
    QCoro::Task<void> markOperationFailed(const QString& operationId, const QString& error);
    QCoro::Task<void> removeOperation(const QString& operationId);

    // Runs every write of `batch` in one transaction: all of them take effect, or none.
    QCoro::Task<void> transaction(DatabaseBatch&& batch);

    // This till's next receipt number ("K7QM2-000123", see receipt_number.h), reserved in a
    // transaction of its own that has committed when the number is given: whatever happens
    // before its sale is stored (a crash, a failing write), the number is skipped, never given
    // a second time.
    QCoro::Task<QString> reserveReceiptNumber();

    // How many committed writes have changed products so far; it grows before each
    // productsChanged. A read started when it stood at n sees every change announced up to n.
    quint64 productChangeCount() const { return m_productChangeCount; }

signals:
    // A write that stored or changed these products has committed (a pulled page, a sale, an
    // adjustment, a new product). Listeners connect queued, as for every broadcast here.
    void productsChanged(const QStringList& productIds);
    // A write that added, marked or removed outbox operations has committed.
    void outboxChanged();

private:
    QCoro::Task<void> execute(SqlStatement statement);

    QString m_path;
    std::unique_ptr<DatabaseWorker> m_worker;
    quint64 m_productChangeCount = 0;
    // Rows of the last whole-list read, set on the database thread: the next one reserves as
    // many, instead of growing (and moving) its tens of thousands of rows a dozen times.
    std::shared_ptr<std::atomic<size_t>> m_activeProductCount =
        std::make_shared<std::atomic<size_t>>(0);
};
