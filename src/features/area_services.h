#pragma once

#include "product_catalogue.h"
#include "services/api_client.h"
#include "services/local_database.h"
#include "services/sync_service.h"

#include <QObject>
#include <QPointer>
#include <qqmlintegration.h>

// The shared services the shell's state and each area's state work with, handed over from QML
// (`api`, `database`, `sync`). Each is held weakly: a state outliving a service sees null. A state
// that needs only some of them leaves the others unset. The areas that list products list them from
// the `catalogue` the shell hands them (one copy of the rows for all); an area handed none makes
// its own over its database.
class AreaServices : public QObject {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(ApiClient* api READ api WRITE setApi NOTIFY servicesChanged)
    Q_PROPERTY(LocalDatabase* database READ database WRITE setDatabase NOTIFY servicesChanged)
    Q_PROPERTY(SyncService* sync READ sync WRITE setSync NOTIFY servicesChanged)
    Q_PROPERTY(
        ProductCatalogue* catalogue READ handedCatalogue WRITE setCatalogue NOTIFY servicesChanged)

public:
    using QObject::QObject;

    ApiClient* api() const { return m_api; }
    void setApi(ApiClient* api) { replace(m_api, api); }
    LocalDatabase* database() const { return m_database; }
    void setDatabase(LocalDatabase* database) { replace(m_database, database); }
    SyncService* sync() const { return m_sync; }
    void setSync(SyncService* sync) { replace(m_sync, sync); }
    ProductCatalogue* handedCatalogue() const { return m_catalogue; }
    void setCatalogue(ProductCatalogue* catalogue) { replace(m_catalogue, catalogue); }

signals:
    void servicesChanged();

protected:
    // The catalogue handed over, else one of the area's own (made on first use), following the
    // database.
    ProductCatalogue* catalogue() {
        if (!m_catalogue) {
            m_catalogue = new ProductCatalogue(this);
        }
        m_catalogue->follow(m_database);
        return m_catalogue;
    }
    // The catalogue, as above, whose changes the area shows through `show` from the first call on
    // (at once, when it has been read already).
    template <typename Area> ProductCatalogue* followCatalogue(void (Area::*show)()) {
        ProductCatalogue* products = catalogue();
        if (m_followed != products) {
            auto* area = static_cast<Area*>(this);
            // A catalogue handed over later replaces the one followed so far: the old one's
            // changes no longer reach the area.
            if (m_followed) {
                disconnect(m_followed, &ProductCatalogue::changed, area, show);
            }
            m_followed = products;
            connect(products, &ProductCatalogue::changed, area, show);
            if (products->isRead()) {
                (area->*show)();
            }
        }
        return products;
    }

    QPointer<ApiClient> m_api;
    QPointer<LocalDatabase> m_database;
    QPointer<SyncService> m_sync;
    QPointer<ProductCatalogue> m_catalogue;
    // The catalogue whose changes the area shows (followCatalogue).
    QPointer<ProductCatalogue> m_followed;

private:
    template <typename Service> void replace(QPointer<Service>& held, Service* service) {
        if (held != service) {
            held = service;
            emit servicesChanged();
        }
    }
};
