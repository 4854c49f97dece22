// Sync figures against the stand-in server over loopback HTTPS: the pull of 100,000 products, and a
// push of 200 operations.
#include "bench_support.h"
#include "run_task.h"
#include "services/api_client.h"
#include "services/local_database.h"
#include "services/platform/preferences.h"
#include "services/sync_service.h"
#include "stand_in_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <cstdio>

using Json = nlohmann::ordered_json;

namespace {

struct Client {
    explicit Client(const StandInServer& server)
        : preferences(dir.filePath("prefs.ini")), api(tokens, preferences, server.config()),
          database(dir.path()), sync(api, database, {}) {
        runTask(api.login("cashier", "cashier123"));
    }
    QTemporaryDir dir;
    MemoryTokenStore tokens;
    Preferences preferences;
    ApiClient api;
    LocalDatabase database;
    SyncService sync;
};

// Asks the server for uncompressed replies (the token interceptor is replaced by one that does the
// same plus this), to tell the client's own rate from the server's compression time.
void askForIdentityEncoding(Client& client) {
    client.api.client().setRequestInterceptor(
        [&client](QNetworkRequest& request) -> QCoro::Task<void> {
            const QString name = QStringLiteral("access_token");
            const std::optional<QString> token = co_await client.tokens.read(name);
            if (token) {
                request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
            }
            request.setRawHeader("Accept-Encoding", "identity");
        });
}

void pull(int products, int pageSize, bool identity) {
    StandInServer server;
    if (!server.start({"--generate-products", QString::number(products), "--page-size",
                       QString::number(pageSize)})) {
        std::exit(1);
    }
    Client client(server);
    if (identity) {
        askForIdentityEncoding(client);
    }
    const double before = peakMemoryMiB();
    QElapsedTimer timer;
    timer.start();
    runTask(client.sync.sync());
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double peak = peakMemoryMiB(); // before the count below reads every product
    if (client.sync.lastError()) {
        std::printf("pull failed: %s\n", qPrintable(*client.sync.lastError()));
        std::exit(1);
    }
    const size_t stored = runTask(client.database.products()).size();
    std::printf("pull, page size %d, %s: %zu active products stored in %.2f s = %.0f products/s; "
                "peak memory %.0f MiB (%.0f MiB before the pull)\n",
                pageSize, identity ? "uncompressed replies" : "default encoding", stored, seconds,
                double(stored) / seconds, peak, before);
}

void push() {
    StandInServer server;
    if (!server.start()) {
        std::exit(1);
    }
    Client client(server);
    runTask(client.sync.sync());
    const Json product = runTask(client.database.products()).front();
    auto queue = [&](int round) {
        for (int i = 0; i < 200; ++i) {
            const QString id = QStringLiteral("adj-%1-%2").arg(round).arg(i);
            runTask(client.database.queueOperation(id, "inventory.adjust",
                                                   Json{{"external_id", id.toStdString()},
                                                        {"product_id", product["id"]},
                                                        {"quantity_delta", 1.0},
                                                        {"movement_type", "received"},
                                                        {"reason", "bench"}}));
        }
    };
    std::vector<double> times;
    for (int round = 0; round < 5; ++round) {
        queue(round);
        QElapsedTimer timer;
        timer.start();
        runTask(client.sync.sync());
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(times.begin(), times.end());
    const double total = times[2];
    // The same, timing only the round trip of the push request itself.
    queue(5);
    const auto pending = runTask(client.database.pendingOperations());
    Json operations = Json::array();
    for (const Json& op : pending) {
        operations.push_back({{"operation_id", op["operation_id"]},
                              {"operation_type", op["operation_type"]},
                              {"payload", Json::parse(op["payload_json"].get<std::string>())},
                              {"client_timestamp", op["client_timestamp"]}});
    }
    const Json body{{"operations", operations}};
    // After the first, the server answers the same operation ids as duplicates.
    const double request =
        medianMs(5, [&] { runTask(client.api.client().post("/sync/push", body)); });
    std::printf(
        "push of 200 operations: sync() %.1f ms median of 5 (queue already written; push, "
        "apply 200 results, pull the 200 resulting product changes); the POST alone %.1f ms\n",
        total, request);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // bench_sync [PRODUCTS [default]]: "default" also runs the pull with Qt's default
    // Accept-Encoding, under which the server compresses every page.
    const int products = argc > 1 ? std::atoi(argv[1]) : 100000;
    pull(products, 500, true);
    if (argc > 2 && std::string(argv[2]) == "default") {
        pull(products, 500, false);
    }
    push();
    return 0;
}
