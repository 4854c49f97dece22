#pragma once

#include "services/api_client.h"
#include "services/local_database.h"
#include "services/sync_service.h"

#include <QObject>
#include <QPointer>
#include <qqmlintegration.h>

// The shared services the shell's state and each area's state work with, handed over from QML
// (`api`, `database`, `sync`). Each is held weakly: a state outliving a service sees null. A state
// that needs only some of them leaves the others unset.
class AreaServices : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(ApiClient* api READ api WRITE setApi NOTIFY servicesChanged)
    Q_PROPERTY(LocalDatabase* database READ database WRITE setDatabase NOTIFY servicesChanged)
    Q_PROPERTY(SyncService* sync READ sync WRITE setSync NOTIFY servicesChanged)

public:
    using QObject::QObject;

    ApiClient* api() const { return m_api; }
    void setApi(ApiClient* api) { replace(m_api, api); }
    LocalDatabase* database() const { return m_database; }
    void setDatabase(LocalDatabase* database) { replace(m_database, database); }
    SyncService* sync() const { return m_sync; }
    void setSync(SyncService* sync) { replace(m_sync, sync); }

signals:
    void servicesChanged();

protected:
    QPointer<ApiClient> m_api;
    QPointer<LocalDatabase> m_database;
    QPointer<SyncService> m_sync;

private:
    template <typename Service> void replace(QPointer<Service>& held, Service* service) {
        if (held != service) {
            held = service;
            emit servicesChanged();
        }
    }
};
