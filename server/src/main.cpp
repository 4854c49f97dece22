// ostrel-server: the shop's REST server over HTTPS.

#include "auth/keys.h"
#include "config/options.h"
#include "routes/app_context.h"
#include "routes/auth_routes.h"
#include "routes/document_routes.h"
#include "routes/legal_routes.h"
#include "routes/print_routes.h"
#include "routes/product_routes.h"
#include "routes/router.h"
#include "routes/sale_routes.h"
#include "routes/sync_routes.h"
#include "routes/update_routes.h"
#include "routes/user_routes.h"
#include "storage/seed.h"
#include "storage/storage.h"
#include "transport/http_server.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <pthread.h>
#include <sodium.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;
using namespace ostrel::server;

namespace {

// A new database is built under a temporary name and renamed when complete, so an interrupted
// first run never leaves a half-seeded database behind.
void prepareDatabase(const Options& options, const std::string& path) {
    if (fs::exists(path))
        return;
    std::string building = path + ".new";
    for (const char* suffix : {"", "-wal", "-shm"})
        fs::remove(building + suffix);
    {
        Storage fresh(building);
        fresh.createSchema();
        seedDatabase(fresh, options.seedDir);
    }
    fs::rename(building, path);
    std::fprintf(stderr, "created and seeded %s from %s\n", path.c_str(), options.seedDir.c_str());
}

// Every open connection takes a descriptor; the soft limit (often 1024) is raised to the hard one.
void raiseOpenFileLimit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
    }
}

std::string urlHost(const std::string& host) {
    return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

int serve(const Options& options) {
    // Everything the server writes (database with password hashes, keys, folders) is private
    // to its owner. An existing data folder keeps its own permissions.
    ::umask(077);
    raiseOpenFileLimit();
    fs::create_directories(options.dataDir + "/downloads");

    const std::string databasePath = options.dataDir + "/ostrel.db";
    prepareDatabase(options, databasePath);
    Storage storage(databasePath);
    storage.upgradeSchema();
    if (options.generateProducts > 0)
        generateProducts(storage, options.generateProducts);

    AppContext context{storage,
                       options,
                       loadOrCreateKey(options.dataDir + "/jwt-signing.key"),
                       loadOrCreateKey(options.dataDir + "/print-link.key"),
                       0,
                       {}};
    Authentication authentication(context);
    Router router([&](const Request& request) { return authentication.authenticate(request); });
    authentication.addRoutes(router);
    addUserRoutes(router, context);
    addProductRoutes(router, context);
    addSyncRoutes(router, context);
    addSaleRoutes(router, context);
    addDocumentRoutes(router, context);
    addPrintRoutes(router, context);
    addUpdateRoutes(router, context);
    addLegalRoutes(router, context);

    // Signals are taken by one thread with sigwait, so stopping happens outside a handler.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    ServerLimits limits;
    limits.workers = options.threads;
    limits.maxConnectionsPerAddress = options.connectionsPerAddress;
    HttpServer server(
        options.certFile, options.keyFile, limits,
        [&](const Request& request, Response& response) { router.dispatch(request, response); },
        [&](const Request& request) { return authentication.needsSignInLane(request); });
    int port = server.bind(options.listenHost, options.port);
    if (port <= 0) {
        std::fprintf(stderr, "cannot listen on %s port %d\n", options.listenHost.c_str(),
                     options.port);
        return 1;
    }
    context.boundPort = port;
    context.publicUrl = options.publicUrl.empty()
                            ? "https://" + urlHost(options.listenHost) + ":" + std::to_string(port)
                            : options.publicUrl;

    std::atomic<bool> finished{false};
    std::thread signalWatcher([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        if (finished)
            return;
        std::fprintf(stderr, "stopping on signal %d\n", received);
        // A stop before the accept loop has started would be lost: wait for it to run.
        while (!finished && !server.isRunning())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        server.stop();
    });

    std::cout << "listening on https://" << urlHost(options.listenHost) << ":" << port << std::endl;
    bool clean = server.run();
    finished = true;
    // Wake the watcher when the server ended for another reason.
    pthread_kill(signalWatcher.native_handle(), SIGTERM);
    signalWatcher.join();
    return clean ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    std::string error;
    auto options = parseOptions({argv + 1, argv + argc}, error);
    if (!options) {
        std::fprintf(stderr, "ostrel-server: %s\n%s", error.c_str(), usageText().c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }
    if (sodium_init() < 0) {
        std::fprintf(stderr, "ostrel-server: libsodium failed to initialise\n");
        return 1;
    }
    try {
        return serve(*options);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "ostrel-server: %s\n", failure.what());
        return 1;
    }
}
