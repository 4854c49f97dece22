#pragma once

#include "run_task.h"
#include "services/api_client.h"
#include "services/local_database.h"
#include "services/sync_service.h"
#include "stand_in_server.h"
#include "test_env.h"

#include <QTemporaryDir>
#include <QUrlQuery>
#include <QtTest>
#include <memory>

// A SyncService on a fresh database, talking to `baseUrl` with the test CA, and the states it
// broadcasts as a listener hears them (connected queued, as the screens are).
struct SyncFixture {
    using Json = nlohmann::ordered_json;

    explicit SyncFixture(const QUrl& baseUrl, SyncService::ConnectivityFactory connectivity = {})
        : api(env.tokens, env.preferences,
              ServerConfig{baseUrl, StandInServer::caCertificates(), {}, std::chrono::seconds(12)}),
          database(folder.path()), sync(api, database, std::move(connectivity)) {
        QObject::connect(
            &sync, &SyncService::states, &listener, [this](SyncState s) { heard << s; },
            Qt::QueuedConnection);
    }

    // Lets queued broadcasts arrive.
    void settle() { QTest::qWait(50); }
    // Signs in as the demo cashier and pulls the shop; the first product by name, as stored.
    Json signInAndPullFirstProduct() {
        runTask(api.login("cashier", "cashier123"));
        runTask(sync.sync());
        return runTask(database.products()).front();
    }

    std::vector<QString> outboxIds() {
        std::vector<QString> ids;
        for (const Json& op : runTask(database.pendingOperations())) {
            ids.push_back(QString::fromStdString(op["operation_id"].get<std::string>()));
        }
        return ids;
    }

    TestEnv env;
    QTemporaryDir folder;
    ApiClient api;
    LocalDatabase database;
    SyncService sync;
    QObject listener;
    QList<SyncState> heard;
};

// A product record as the server sends it.
inline nlohmann::ordered_json serverProduct(const std::string& id, const std::string& name) {
    return {{"id", id},
            {"name", name},
            {"sku", "SKU-" + id},
            {"barcode", nullptr},
            {"selling_price", 2500},
            {"cost_price", 2000},
            {"stock_quantity", 9},
            {"low_stock_level", 2},
            {"is_active", true},
            {"version", 1},
            {"updated_at", "2024-05-01T09:30:00Z"}};
}

// The data of a GET of `path` through the app's own client, for checking what the server holds.
inline nlohmann::ordered_json getJson(ApiClient& api, const QString& path) {
    return runTask(api.client().get(path, QUrlQuery())).data;
}
