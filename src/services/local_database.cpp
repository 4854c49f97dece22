/*
 * The till's access to its local database. Calls pack their inputs into a job, await the worker
 * that runs it on the connection, and get plain values back. Writes that others must hear about go
 * through a batch and the transaction function, which emits the change signals once the job is
 * done; the plain statement, server address and receipt number paths emit none. The object can be
 * destroyed while a call is suspended, so code after an await must check that before touching
 * members.
 */
#include "local_database.h"

#include "local_database_sql.h"
#include "receipt_number.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <sqlite3.h>

namespace {

std::unique_ptr<SqliteConnection> openDatabase(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    // Succeeds as well when the folder already exists. SQLite creates a missing file but not a
    // missing folder, so this has to come before the connection.
    if (!QDir().mkpath(folder)) {
        throw DatabaseError("Could not create the folder " + folder.toStdString(), 14);
    }
    auto connection = std::make_unique<SqliteConnection>(QFile::encodeName(path).toStdString());
    localsql::prepareConnection(*connection);
    return connection;
}

} // namespace

LocalDatabase::LocalDatabase(QString folder, QObject* parent) : QObject(parent) {
    if (folder.isEmpty()) {
        folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    m_path = QDir(folder).filePath(QString::fromLatin1(fileName));
    // The opener holds its own copy of the path and so does not depend on this object.
    m_worker = std::make_unique<DatabaseWorker>([path = m_path] { return openDatabase(path); });
}

LocalDatabase::~LocalDatabase() = default;

// Arguments of awaited calls are named locals: g++ 12 leaks, or destroys twice, a by-value
// argument that is built inside a co_await expression.

QCoro::Task<DatabaseWorker*> LocalDatabase::instance() {
    QPointer<LocalDatabase> self(this);
    auto job = [](SqliteConnection&) {
    };
    // The job does nothing; awaiting it holds the caller back until the worker has run it. The
    // pointer handed out afterwards stays owned by this object and is valid only as long as it
    // lives.
    co_await m_worker->run(std::move(job));
    // The worker finishes what was posted even while the database goes (the root going): its
    // worker is gone then too, and nothing of it may be read.
    co_return self ? m_worker.get() : nullptr;
}

QCoro::Task<std::vector<LocalDatabase::Json>> LocalDatabase::products(const QString& search) {
    auto job = [statement = localsql::activeProducts(search)](SqliteConnection& db) {
        return db.query(statement);
    };
    co_return co_await m_worker->run(std::move(job));
}

QCoro::Task<std::vector<ProductRow>> LocalDatabase::productRows(const QString& search) {
    const bool wholeList = search.trimmed().isEmpty();
    // The job takes the statement and the counter by value and never touches this object, which
    // may be gone by the time it runs.
    auto job = [statement = localsql::activeProducts(search), wholeList,
                count = m_activeProductCount](SqliteConnection& db) {
        std::vector<ProductRow> rows =
            localsql::readProductRows(db, statement, wholeList ? count->load() : 0);
        // Only a full read updates the count; otherwise a search with 3 hits would replace the
        // figure from a list of thousands, which the next full read passes on to the row reader.
        if (wholeList) {
            count->store(rows.size());
            // The whole table has just passed through the page cache; nothing reads it again
            // until the next change (the areas list from one copy), and the file's pages stay in
            // the system's cache: give the cache's pages back instead of holding megabytes.
            sqlite3_db_release_memory(db.handle());
        }
        return rows;
    };
    co_return co_await m_worker->run(std::move(job));
}

QCoro::Task<std::optional<ProductRow>> LocalDatabase::productWithCode(const QString& code) {
    auto job = [statement = localsql::activeProductsWithCode(code)](SqliteConnection& db) {
        std::vector<ProductRow> rows = localsql::readProductRows(db, statement);
        // When several products share the code, the first row in the statement's order wins; no
        // row gives none.
        return rows.empty() ? std::nullopt : std::optional<ProductRow>(std::move(rows.front()));
    };
    co_return co_await m_worker->run(std::move(job));
}

QCoro::Task<std::vector<ProductRow>> LocalDatabase::productRowsWithIds(const QStringList& ids) {
    // SQLite takes at most 32766 parameters in one statement; a stocktake recorded offline can
    // name more products than that.
    constexpr qsizetype idsPerStatement = 500;
    std::vector<SqlStatement> statements;
    // 1200 ids make three statements of 500, 500 and 200, the last one cut short by mid(). An
    // empty list makes no statement and returns no rows. Rows come back group by group, so the
    // result is not sorted across groups.
    for (qsizetype from = 0; from < ids.size(); from += idsPerStatement) {
        statements.push_back(localsql::productsWithIds(ids.mid(from, idsPerStatement)));
    }
    auto job = [statements = std::move(statements)](SqliteConnection& db) {
        std::vector<ProductRow> rows;
        for (const SqlStatement& statement : statements) {
            std::vector<ProductRow> part = localsql::readProductRows(db, statement);
            rows.insert(rows.end(), std::make_move_iterator(part.begin()),
                        std::make_move_iterator(part.end()));
        }
        return rows;
    };
    co_return co_await m_worker->run(std::move(job));
}

QCoro::Task<void> LocalDatabase::upsertProduct(const Json& product) {
    DatabaseBatch batch;
    batch.upsertProduct(product);
    co_await transaction(std::move(batch));
}

QCoro::Task<std::optional<QString>> LocalDatabase::setting(const QString& key) {
    auto job = [statement =
                    localsql::selectSetting(key)](SqliteConnection& db) -> std::optional<QString> {
        // A key that was never stored gives none, which callers can tell apart from a stored empty
        // text.
        const auto rows = db.query(statement);
        if (rows.empty()) {
            return std::nullopt;
        }
        return QString::fromStdString(rows.front()["value"].get<std::string>());
    };
    co_return co_await m_worker->run(std::move(job));
}

// Goes through execute() rather than a batch, so no signal follows a changed setting.
QCoro::Task<void> LocalDatabase::setSetting(const QString& key, const QString& value) {
    SqlStatement statement = localsql::setSetting(key, value);
    co_await execute(std::move(statement));
}

QCoro::Task<void> LocalDatabase::queueOperation(const QString& operationId,
                                                const QString& operationType, const Json& payload) {
    DatabaseBatch batch;
    batch.queueOperation(operationId, operationType, payload);
    co_await transaction(std::move(batch));
}

QCoro::Task<std::vector<LocalDatabase::Json>>
LocalDatabase::pendingOperations(const QString& serverAddress) {
    auto job = [statement = localsql::pendingOperations(outboxBatchSize, serverAddress)](
                   SqliteConnection& db) {
        return db.query(statement);
    };
    co_return co_await m_worker->run(std::move(job));
}

QCoro::Task<void> LocalDatabase::setServerAddress(const QString& address) {
    // Operations queued before the till kept a record of their server were made for this one.
    // Another server's catalogue goes before the new address is recorded.
    std::vector<SqlStatement> statements =
        localsql::forgetOtherServersCatalogue(address, syncCursorKey);
    statements.push_back(localsql::fileUnfiledOperations(address));
    statements.push_back(
        localsql::setSetting(QString::fromLatin1(localsql::outboxServerKey), address));
    // All the statements share one transaction: the new address must not be recorded while the old
    // catalogue or the unfiled operations are only partly dealt with.
    auto job = [statements = std::move(statements)](SqliteConnection& db) {
        db.executeInTransaction(statements);
    };
    co_await m_worker->run(std::move(job));
}

QCoro::Task<std::vector<ServerBacklog>> LocalDatabase::backlogsElsewhere(const QString& address) {
    auto job = [statement = localsql::backlogsElsewhere(address)](SqliteConnection& db) {
        std::vector<ServerBacklog> backlogs;
        for (const Json& row : db.query(statement)) {
            backlogs.push_back({QString::fromStdString(row["address"].get<std::string>()),
                                row["total"].get<qint64>()});
        }
        return backlogs;
    };
    co_return co_await m_worker->run(std::move(job));
}

QCoro::Task<qint64> LocalDatabase::pendingOperationCount() {
    auto job = [](SqliteConnection& db) -> qint64 {
        const auto rows = db.query(localsql::pendingOperationCount());
        // Reading the first row without a test relies on the count query returning a row even for
        // an empty outbox, as an SQL count without grouping does. A total that is not an integer
        // is taken as 0.
        const Json& total = rows.front()["total"];
        return total.is_number_integer() ? total.get<qint64>() : 0;
    };
    co_return co_await m_worker->run(std::move(job));
}

QCoro::Task<std::vector<OutboxRow>> LocalDatabase::outboxRows() {
    auto job = [](SqliteConnection& db) {
        return localsql::readOutboxRows(db, localsql::outboxRows());
    };
    co_return co_await m_worker->run(std::move(job));
}

QCoro::Task<void> LocalDatabase::markOperationFailed(const QString& operationId,
                                                     const QString& error) {
    DatabaseBatch batch;
    batch.markOperationFailed(operationId, error);
    co_await transaction(std::move(batch));
}

QCoro::Task<void> LocalDatabase::removeOperation(const QString& operationId) {
    DatabaseBatch batch;
    batch.removeOperation(operationId);
    co_await transaction(std::move(batch));
}

// The common path for batched writes: it notes what the batch will change, runs the writes in one
// database transaction and then announces the changes. An exception from the awaited job leaves
// before the signals, so listeners are not told of writes that failed.
QCoro::Task<void> LocalDatabase::transaction(DatabaseBatch&& batch) {
    QPointer<LocalDatabase> self(this);
    // Both facts are read before the writes are taken out of the batch and before the first
    // suspension, since the batch is only a reference to the caller's object.
    const QStringList changedProducts = batch.changedProductIds();
    const bool changesOutbox = batch.changesOutbox();
    auto job = [writes = batch.takeWrites(),
                defersCheckpoint = batch.defersCheckpoint()](SqliteConnection& db) {
        // Set for every batch, false as well as true, so that one batch's choice does not carry
        // over to the next.
        db.holdCheckpoints(defersCheckpoint);
        db.inTransaction([&] { DatabaseBatch::run(db, writes); });
    };
    co_await m_worker->run(std::move(job));
    // The writes are done even if this object went meanwhile; only the counter and the signals are
    // skipped.
    if (!self) {
        co_return;
    }
    if (!changedProducts.isEmpty()) {
        // Raised before the signal, so a directly connected listener already sees the new count.
        ++m_productChangeCount;
        emit productsChanged(changedProducts);
    }
    if (changesOutbox) {
        emit outboxChanged();
    }
}

QCoro::Task<QString> LocalDatabase::reserveReceiptNumber() {
    auto job = [](SqliteConnection& db) {
        QString number;
        // Reserving runs in one transaction, so whatever it reads and writes to obtain the number
        // is kept or dropped as a whole. The lambda may capture by reference because the number is
        // returned only after the transaction call ends.
        db.inTransaction([&] { number = receiptnumber::reserveNext(db); });
        return number;
    };
    co_return co_await m_worker->run(std::move(job));
}

// Runs one statement without the batch's bookkeeping. It is taken by value and moved into the job,
// so the caller need not keep it alive during the wait.
QCoro::Task<void> LocalDatabase::execute(SqlStatement statement) {
    auto job = [statement = std::move(statement)](SqliteConnection& db) {
        db.execute(statement);
    };
    co_await m_worker->run(std::move(job));
}
