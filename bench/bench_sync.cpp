// Sync figures against the stand-in server over loopback HTTPS: the first pull of 100,000 products
// with where its time goes beside a raw baseline of the same work, and a push of 200 operations.
#include "bench_support.h"
#include "run_task.h"
#include "services/api_client.h"
#include "services/local_database.h"
#include "services/platform/preferences.h"
#include "services/sync_service.h"
#include "stand_in_server.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkRequest>
#include <QTemporaryDir>
#include <QUrlQuery>
#include <cstdio>
#include <ctime>
#include <functional>
#include <sqlite3.h>
#include <unistd.h>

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

double processCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The processor time another process (the server) has used so far, in milliseconds.
double processCpuMs(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray text = stat.readAll();
    // Fields after the command's closing parenthesis; utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// What a part of the work cost: wall-clock time, this process's processor time (every thread),
// and the server's.
struct Cost {
    double wallMs = 0;
    double clientCpuMs = 0;
    double serverCpuMs = 0;
};

Cost measure(qint64 serverPid, const std::function<void()>& work) {
    const double client = processCpuMs();
    const double server = serverPid ? processCpuMs(serverPid) : 0;
    QElapsedTimer timer;
    timer.start();
    work();
    Cost cost;
    cost.wallMs = double(timer.nsecsElapsed()) / 1e6;
    cost.clientCpuMs = processCpuMs() - client;
    cost.serverCpuMs = serverPid ? processCpuMs(serverPid) - server : 0;
    return cost;
}

void printCost(const char* what, const Cost& cost, const char* note) {
    std::printf("  %-30s %7.0f ms wall, %6.0f ms client CPU, %6.0f ms server CPU  %s\n", what,
                cost.wallMs, cost.clientCpuMs, cost.serverCpuMs, note);
}

// One reply of the pull as the client received it, and its JSON text (for the baselines, which
// parse the same text again).
struct Page {
    Json reply;
    std::string text;
};

// Walks the feed with plain requests, applying nothing: the server's query and encoding, the
// transfer (and compression) and the client's decoding of each reply.
std::vector<Page> fetchPages(Client& client) {
    std::vector<Page> pages;
    qint64 cursor = 0;
    for (;;) {
        QUrlQuery query;
        query.addQueryItem(QStringLiteral("after"), QString::number(cursor));
        Json reply = runTask(client.api.client().get(QStringLiteral("/sync/pull"), query)).data;
        cursor = reply["next_cursor"].get<qint64>();
        const bool more = reply["has_more"].get<bool>();
        pages.push_back({std::move(reply), {}});
        if (!more) {
            return pages;
        }
    }
}

// The client's own work on the replies, without the network: each page stored as the pull stores
// it (its products and the cursor in one transaction) into a fresh database.
Cost applyPages(const std::vector<Page>& pages) {
    QTemporaryDir dir;
    LocalDatabase database(dir.path());
    // The pull moves each record out of its reply; so does this, from copies made beforehand.
    std::vector<Json> replies;
    for (const Page& page : pages) {
        replies.push_back(page.reply);
    }
    return measure(0, [&] {
        for (Json& reply : replies) {
            DatabaseBatch batch;
            for (Json& event : reply["events"]) {
                if (event["entity_type"] == "product" && event["action"] != "deleted") {
                    batch.upsertProduct(std::move(event["payload"]));
                }
            }
            batch.setSetting(QStringLiteral("sync_cursor"),
                             QString::number(reply["next_cursor"].get<qint64>()));
            if (reply["has_more"].get<bool>()) {
                batch.deferCheckpoint();
            }
            runTask(database.transaction(std::move(batch)));
        }
    });
}

Cost parsePages(const std::vector<Page>& pages) {
    return measure(0, [&] {
        for (const Page& page : pages) {
            if (Json::parse(page.text)["events"].empty()) {
                std::printf("an empty page\n");
            }
        }
    });
}

// The raw cost of the same work: parse the same JSON text and insert the same rows with one
// prepared statement through the C API, one transaction per page with its cursor, on a database
// set up as the app's (WAL, synchronous = FULL, the same page cache) and written as the pull
// writes it (no automatic checkpoint until the last page's commit): the same work done plainly.
Cost rawStore(const std::vector<Page>& pages) {
    QTemporaryDir dir;
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(dir.filePath("raw.sqlite")).constData(), &db);
    sqlite3_exec(db,
                 "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL; "
                 "PRAGMA cache_size = -32000; PRAGMA temp_store = MEMORY; "
                 "CREATE TABLE products (id TEXT PRIMARY KEY, name TEXT NOT NULL, sku TEXT NOT "
                 "NULL, barcode TEXT, selling_price REAL NOT NULL, cost_price REAL NOT NULL, "
                 "stock_quantity REAL NOT NULL, low_stock_level REAL NOT NULL, is_active INTEGER "
                 "NOT NULL, version INTEGER NOT NULL, updated_at TEXT NOT NULL);"
                 "CREATE INDEX products_active_by_name ON products (is_active, name);"
                 "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL)",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO products VALUES (?,?,?,?,?,?,?,?,?,?,?)", -1,
                       &insert, nullptr);
    sqlite3_stmt* cursor = nullptr;
    sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO settings VALUES ('sync_cursor', ?)", -1, &cursor,
                       nullptr);
    auto bindText = [insert](int index, const Json& value) {
        if (value.is_string()) {
            const auto& text = value.get_ref<const std::string&>();
            sqlite3_bind_text(insert, index, text.data(), int(text.size()), SQLITE_STATIC);
        } else {
            sqlite3_bind_null(insert, index);
        }
    };
    const Cost cost = measure(0, [&] {
        for (const Page& page : pages) {
            const Json reply = Json::parse(page.text);
            sqlite3_wal_autocheckpoint(db, reply["has_more"].get<bool>() ? 0 : 1000);
            sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
            for (const Json& event : reply["events"]) {
                const Json& p = event["payload"];
                bindText(1, p["id"]);
                bindText(2, p["name"]);
                bindText(3, p["sku"]);
                bindText(4, p["barcode"]);
                sqlite3_bind_double(insert, 5, p["selling_price"].get<double>());
                sqlite3_bind_double(insert, 6, p["cost_price"].get<double>());
                sqlite3_bind_double(insert, 7, p["stock_quantity"].get<double>());
                sqlite3_bind_double(insert, 8, p["low_stock_level"].get<double>());
                sqlite3_bind_int(insert, 9, p["is_active"].get<bool>() ? 1 : 0);
                sqlite3_bind_int64(insert, 10, p["version"].get<qint64>());
                bindText(11, p["updated_at"]);
                sqlite3_step(insert);
                sqlite3_reset(insert);
            }
            const std::string next = std::to_string(reply["next_cursor"].get<qint64>());
            sqlite3_bind_text(cursor, 1, next.data(), int(next.size()), SQLITE_STATIC);
            sqlite3_step(cursor);
            sqlite3_reset(cursor);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
    });
    sqlite3_finalize(insert);
    sqlite3_finalize(cursor);
    sqlite3_close(db);
    return cost;
}

// The first synchronisation of `products` generated products end to end, as the app runs it
// (Qt's default Accept-Encoding, the server's page size), then where its time goes, each part
// measured in the same run. Beside wall-clock time, the processor time of the client and of the
// server, which other work on a shared machine disturbs much less.
void pull(int products, const QStringList& serverArguments) {
    StandInServer server;
    if (!server.start(QStringList{"--generate-products", QString::number(products)} +
                      serverArguments)) {
        std::exit(1);
    }
    const qint64 serverPid = server.processId();
    std::vector<Cost> syncs;
    size_t stored = 0;
    double peak = 0;
    for (int run = 0; run < 3; ++run) {
        Client client(server);
        syncs.push_back(measure(serverPid, [&] { runTask(client.sync.sync()); }));
        peak = std::max(peak, peakMemoryMiB());
        if (client.sync.lastError()) {
            std::printf("pull failed: %s\n", qPrintable(*client.sync.lastError()));
            std::exit(1);
        }
        stored = runTask(client.database.productRows()).size();
    }
    Client client(server);
    std::vector<Page> pages;
    const Cost requests = measure(serverPid, [&] { pages = fetchPages(client); });
    size_t bytes = 0;
    for (Page& page : pages) {
        page.text = page.reply.dump();
        bytes += page.text.size();
    }
    askForIdentityEncoding(client);
    const Cost identity = measure(serverPid, [&] { fetchPages(client); });
    const Cost parse = parsePages(pages);
    const Cost apply = applyPages(pages);
    const Cost raw = rawStore(pages);
    std::sort(syncs.begin(), syncs.end(),
              [](const Cost& a, const Cost& b) { return a.wallMs < b.wallMs; });
    const Cost& sync = syncs[1];
    std::printf("first pull (%s): %zu active products stored, %zu pages, %.1f MiB of JSON\n",
                qPrintable(serverArguments.join(' ')), stored, pages.size(),
                double(bytes) / 1048576.0);
    std::printf("  sync() end to end: %.0f / %.0f / %.0f ms wall; median %.0f products/s; peak "
                "memory %.0f MiB\n",
                syncs[0].wallMs, syncs[1].wallMs, syncs[2].wallMs,
                double(stored) / sync.wallMs * 1000, peak);
    printCost("sync() (median run)", sync, "");
    printCost("requests only (gzip)", requests,
              "server query, encoding, compression; transfer; client decoding");
    printCost("requests only (identity)", identity, "the same, uncompressed");
    printCost("client JSON parse alone", parse, "");
    printCost("client store alone", apply, "records bound and run, a transaction a page");
    printCost("raw: parse + C API inserts", raw, "same JSON, rows and transactions");
    std::printf("  ratio sync() / raw: %.2f wall, %.2f client CPU\n", sync.wallMs / raw.wallMs,
                sync.clientCpuMs / raw.clientCpuMs);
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
    // bench_sync [PRODUCTS [SERVER ARGUMENTS...]]
    const int products = argc > 1 ? std::atoi(argv[1]) : 100000;
    // Any further arguments go to the server (for instance --page-size 500).
    QStringList serverArguments;
    for (int i = 2; i < argc; ++i) {
        serverArguments << QString::fromLocal8Bit(argv[i]);
    }
    pull(products, serverArguments);
    push();
    return 0;
}
