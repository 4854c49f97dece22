#pragma once

#include "services/api_client.h"
#include "services/local_database.h"
#include "services/platform/connectivity.h"

#include <QFuture>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

class SyncStateNamespace {
    Q_GADGET
public:
    // idle: the last synchronisation finished without failure (and the value before any);
    // syncing: one started; offline: it ended because the server was out of reach; failed: it
    // ended with any other failure (a failing status, a malformed reply, a database error).
    enum class SyncState { idle, syncing, offline, failed };
    Q_ENUM(SyncState)
};
using SyncState = SyncStateNamespace::SyncState;

// Brings the local store and the server together. A synchronisation pushes one batch of outbox
// operations (at most 200, those not yet refused first; see LocalDatabase::pendingOperations) and
// removes those the server accepted, then pulls the product changes after the stored cursor, page
// by page. After a synchronisation whose batch was full and got at least one operation accepted,
// the next one starts at once, until a batch is not full or none of it is accepted: a backlog
// drains after one trigger. One runs at a time: whoever asks while one runs waits for that one
// (and the ones that follow it at once). Failures never reach the callers of sync(): they become
// lastError() and the final state.
//
// Every step checks after each wait that the engine still exists: it may go with the root while
// a synchronisation is under way, and then nothing more is touched.
class SyncService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the root")
public:
    using ConnectivityFactory = std::function<std::unique_ptr<Connectivity>()>;

    // Starts nothing. `connectivity` makes the watch at start(); by default the system's.
    SyncService(ApiClient& api, LocalDatabase& database, QObject* parent = nullptr);
    SyncService(ApiClient& api, LocalDatabase& database, ConnectivityFactory connectivity,
                QObject* parent = nullptr);

    // Starts the connectivity watch (once; later calls do nothing). Every notification whose
    // kinds do not include "none" starts or joins a synchronisation.
    void start();
    // Runs a synchronisation (and those that follow it at once), or joins the running ones;
    // completes when they have finished and never throws.
    QCoro::Task<void> sync();
    // Stops the connectivity watch, then closes the state broadcast. No sync() afterwards.
    QCoro::Task<void> dispose();

    // The text of the last failure; none before the first failure and while a run is under way.
    std::optional<QString> lastError() const { return m_lastError; }
    // What a user who asked for a synchronisation is told when it failed: "Could not sync: " and
    // lastError(); none when it did not fail.
    std::optional<QString> failureMessage() const {
        if (!m_lastError) {
            return std::nullopt;
        }
        return QStringLiteral("Could not sync: ") + *m_lastError;
    }
    bool isRunning() const { return m_running.has_value(); }

signals:
    // syncing at the start of each run, then idle, offline or failed. Nothing is replayed.
    // Listeners connect with Qt::QueuedConnection, so they hear a state after the raising step
    // and a listener attached later hears nothing earlier.
    void states(SyncState state);
    // The server accepted at least one operation of a push (and the outbox no longer holds it):
    // figures the server computes from sales have changed. Listeners connect queued too.
    void operationsDelivered();

private:
    struct PushOutcome {
        std::size_t sent = 0;
        std::size_t accepted = 0;
    };

    // One synchronisation; true when the next one should follow at once.
    QCoro::Task<bool> performSync();
    QCoro::Task<PushOutcome> push();
    QCoro::Task<void> pull();
    void broadcast(SyncState state);

    ApiClient& m_api;
    LocalDatabase& m_database;
    ConnectivityFactory m_connectivityFactory;
    bool m_started = false;
    bool m_closed = false;
    std::unique_ptr<Connectivity> m_connectivity;
    std::optional<QFuture<void>> m_running; // the run in progress, which joiners wait for
    std::optional<QString> m_lastError;
};
