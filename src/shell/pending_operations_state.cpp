/*
 * Keeps the count and the list of waiting operations in step with the outbox. start() hooks it to
 * the sync engine, and from then on each ended run reads the count again, and the list too while
 * the sheet is open. The reads are coroutines that may overlap or outlive this object, so they
 * hold weak pointers and check them after waiting. Results reach QML through the setters, which
 * signal only real changes.
 */
#include "pending_operations_state.h"

#include "services/fire_and_forget.h"

#include <QHash>
#include <algorithm>
#include <limits>

PendingOperationsState::PendingOperationsState(QObject* parent)
    : QObject(parent), m_operations(new PendingOperationListModel(this)) {
    // showsEmptyText depends on the model's row count, so a change there has to be passed on.
    connect(m_operations, &PendingOperationListModel::countChanged, this,
            &PendingOperationsState::listShapeChanged);
}

void PendingOperationsState::start(LocalDatabase* database, SyncService* sync) {
    // While the first database lives, a second call does nothing, which keeps the state signal
    // from being connected twice.
    if (m_database || !database || !sync) {
        return;
    }
    m_database = database;
    m_sync = sync;
    // A run may already be going, so the flag starts from the engine's present state.
    setSyncing(sync->isRunning());
    connect(sync, &SyncService::states, this, &PendingOperationsState::onSyncState,
            Qt::QueuedConnection);
    refreshCount();
}

void PendingOperationsState::onSyncState(SyncState state) {
    setSyncing(state == SyncState::syncing);
    if (state == SyncState::syncing) {
        return;
    }
    // A run has ended: operations may have left the outbox (or been refused), and a sale or an
    // adjustment that started this run has been queued before it.
    refreshCount();
    if (m_open) {
        fireAndForget(reload());
    }
}

void PendingOperationsState::open() {
    if (!m_open) {
        m_open = true;
        emit isOpenChanged();
    }
    setMessage({});
    fireAndForget(reload());
}

void PendingOperationsState::close() {
    if (m_open) {
        m_open = false;
        emit isOpenChanged();
    }
}

void PendingOperationsState::refreshCount() {
    fireAndForget(reloadCount());
}

void PendingOperationsState::syncNow() {
    fireAndForget(syncNowAsync());
}

QCoro::Task<void> PendingOperationsState::reloadCount() {
    QPointer<LocalDatabase> database = m_database;
    if (!database) {
        co_return;
    }
    QPointer<PendingOperationsState> self(this);
    qint64 count = 0;
    try {
        // Reads resume in the order they were asked for: the latest count is set last.
        count = co_await database->pendingOperationCount();
    } catch (...) {
        co_return; // the last count stays
    }
    if (self) {
        setCount(count);
    }
}

QCoro::Task<void> PendingOperationsState::reload() {
    QPointer<LocalDatabase> database = m_database;
    if (!database) {
        co_return;
    }
    QPointer<PendingOperationsState> self(this);
    const quint64 read = ++m_reads;
    // Rows from an earlier read stay in view while the new one runs; loading is for an empty list.
    if (m_operations->count() == 0) {
        setLoading(true);
    }
    std::vector<OutboxRow> rows;
    QHash<QString, QString> names;
    bool failed = false;
    try {
        rows = co_await database->outboxRows();
        const QStringList ids = pendingops::adjustedProductIds(rows);
        if (!ids.isEmpty() && database) {
            const std::vector<ProductRow> products = co_await database->productRowsWithIds(ids);
            for (const ProductRow& product : products) {
                names.insert(product.id, product.name);
            }
        }
    } catch (...) {
        failed = true;
    }
    // `self` is tested first because m_reads belongs to the object. If read 1 ends after read 2
    // has begun, m_reads is 2, and read 1 leaves the list, message and loading flag to read 2.
    if (!self || read != m_reads) {
        co_return;
    }
    if (failed) {
        // The previous list stays, marked as possibly out of date.
        setMessage(QString::fromLatin1(readFailedMessage));
    } else {
        // Taken before `rows` is moved away. The model is filled while loading is still set, so
        // the empty text does not flash up in between.
        const auto count = qint64(rows.size());
        m_operations->setRows(std::move(rows), std::move(names));
        setCount(count);
    }
    setLoading(false);
}

QCoro::Task<void> PendingOperationsState::syncNowAsync() {
    QPointer<SyncService> sync = m_sync;
    if (!sync) {
        co_return;
    }
    QPointer<PendingOperationsState> self(this);
    setMessage({});
    // Set at once, since the engine's own state signal arrives queued.
    setSyncing(true);
    co_await sync->sync();
    if (!self) {
        co_return;
    }
    setSyncing(false);
    if (sync) {
        if (const std::optional<QString> message = sync->failureMessage()) {
            setMessage(*message);
        }
    }
    // A successful read leaves the message alone, so a sync failure stays on show; a failed read
    // replaces it.
    co_await reload();
}

void PendingOperationsState::setCount(qint64 count) {
    // Clamped before narrowing: 3,000,000,000 becomes 2,147,483,647 instead of wrapping.
    const int value = int(std::min<qint64>(count, std::numeric_limits<int>::max()));
    if (m_count != value) {
        m_count = value;
        emit countChanged();
    }
}

void PendingOperationsState::setLoading(bool loading) {
    if (m_loading != loading) {
        m_loading = loading;
        emit loadingChanged();
        // showsEmptyText also depends on the loading flag.
        emit listShapeChanged();
    }
}

void PendingOperationsState::setSyncing(bool syncing) {
    if (m_syncing != syncing) {
        m_syncing = syncing;
        emit syncingChanged();
    }
}

void PendingOperationsState::setMessage(const QString& message) {
    if (m_message != message) {
        m_message = message;
        emit messageChanged();
    }
}
