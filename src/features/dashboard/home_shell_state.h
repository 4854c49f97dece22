#pragma once

#include "services/api_client.h"
#include "services/sync_service.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <qqmlintegration.h>

// The signed-in shell's state: starts the sync engine, returns to sign-in when the server ends the
// session, and signs out.
class HomeShellState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(ApiClient* api READ api WRITE setApi NOTIFY servicesChanged)
    Q_PROPERTY(SyncService* sync READ sync WRITE setSync NOTIFY servicesChanged)
public:
    explicit HomeShellState(QObject* parent = nullptr);

    ApiClient* api() const { return m_api; }
    void setApi(ApiClient* api);
    SyncService* sync() const { return m_sync; }
    void setSync(SyncService* sync);

    // Runs the start-up steps once the services are set.
    void start();
    Q_INVOKABLE void signOut();
    QCoro::Task<void> signOutAsync();

    void classBegin() override {}
    void componentComplete() override { start(); }

signals:
    void servicesChanged();
    void logoutRequested();

private:
    QPointer<ApiClient> m_api;
    QPointer<SyncService> m_sync;
    bool m_started = false;
};
