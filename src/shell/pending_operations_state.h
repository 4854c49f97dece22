#pragma once

#include "pending_operation_list_model.h"
#include "services/local_database.h"
#include "services/sync_service.h"

#include <QObject>
#include <QPointer>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

// What this device has recorded and the server has not taken yet: the count the shell's menu
// shows, and the "Waiting to sync" sheet listing the outbox oldest first (each operation's kind,
// time, summary, attempts and the server's last refusal) with "Sync now". Read-only: nothing here
// changes or removes an operation.
//
// The count follows the outbox: it is read again whenever a synchronisation ends, and every sale
// and stock adjustment starts one after writing. While the sheet is open its list is read again
// at the same moments.
class PendingOperationsState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the shell")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(QString countText READ countText NOTIFY countChanged)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY isOpenChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(bool syncing READ syncing NOTIFY syncingChanged)
    Q_PROPERTY(QString message READ message NOTIFY messageChanged)
    Q_PROPERTY(bool showsEmptyText READ showsEmptyText NOTIFY listShapeChanged)
    Q_PROPERTY(PendingOperationListModel* operations READ operations CONSTANT)

public:
    static constexpr const char* readFailedMessage =
        "Could not read the operations waiting to sync.";

    explicit PendingOperationsState(QObject* parent = nullptr);

    // Called once by the shell with its services: reads the count and follows the engine.
    void start(LocalDatabase* database, SyncService* sync);

    int count() const { return m_count; }
    QString countText() const { return QString::number(m_count); }
    bool isOpen() const { return m_open; }
    // The sheet's first read of the list is under way.
    bool loading() const { return m_loading; }
    // A synchronisation runs: "Sync now" waits for it.
    bool syncing() const { return m_syncing; }
    // Why the list may be out of date: a failed read or a failed "Sync now"; empty otherwise.
    QString message() const { return m_message; }
    bool showsEmptyText() const { return !m_loading && m_operations->count() == 0; }
    PendingOperationListModel* operations() const { return m_operations; }

    // Opens the sheet (from the menu or the dashboard's card) and reads the list.
    Q_INVOKABLE void open();
    Q_INVOKABLE void close();
    // Reads the count again (the menu does as it opens).
    Q_INVOKABLE void refreshCount();
    // "Sync now": runs (or joins) a synchronisation, then reads the list again.
    Q_INVOKABLE void syncNow();

    // Reads the outbox and the names of the products it adjusts, then shows them. Of overlapping
    // reads only the latest is shown. Never throws.
    QCoro::Task<void> reload();
    QCoro::Task<void> reloadCount();
    QCoro::Task<void> syncNowAsync();

signals:
    void countChanged();
    void isOpenChanged();
    void loadingChanged();
    void syncingChanged();
    void messageChanged();
    void listShapeChanged();

private:
    void onSyncState(SyncState state);
    void setCount(qint64 count);
    void setLoading(bool loading);
    void setSyncing(bool syncing);
    void setMessage(const QString& message);

    QPointer<LocalDatabase> m_database;
    QPointer<SyncService> m_sync;
    PendingOperationListModel* m_operations;
    int m_count = 0;
    bool m_open = false;
    bool m_loading = false;
    bool m_syncing = false;
    QString m_message;
    // Numbers the list's reads, so an older one never overwrites a newer one: each read is two
    // database reads, and another reload's first one can come between them.
    quint64 m_reads = 0;
};
