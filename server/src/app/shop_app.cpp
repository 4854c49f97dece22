#include "app/shop_app.h"

#include "auth/keys.h"
#include "routes/document_routes.h"
#include "routes/legal_routes.h"
#include "routes/print_routes.h"
#include "routes/product_routes.h"
#include "routes/sale_routes.h"
#include "routes/sync_routes.h"
#include "routes/update_routes.h"
#include "routes/user_routes.h"
#include "storage/seed.h"

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

namespace ostrel::server {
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

std::unique_ptr<Storage> openDataFolder(const Options& options) {
    fs::create_directories(options.dataDir + "/downloads");
    const std::string databasePath = options.dataDir + "/ostrel.db";
    prepareDatabase(options, databasePath);
    return std::make_unique<Storage>(databasePath);
}

} // namespace

ShopApp::ShopApp(const Options& options)
    : storage_(openDataFolder(options)),
      router_([this](const Request& request) { return authentication_->authenticate(request); }) {
    storage_->upgradeSchema();
    if (options.generateProducts > 0)
        generateProducts(*storage_, options.generateProducts);

    context_ = std::make_unique<AppContext>(
        AppContext{*storage_,
                   options,
                   loadOrCreateKey(options.dataDir + "/jwt-signing.key"),
                   loadOrCreateKey(options.dataDir + "/print-link.key"),
                   0,
                   {}});
    authentication_ = std::make_unique<Authentication>(*context_);
    authentication_->addRoutes(router_);
    addUserRoutes(router_, *context_);
    addProductRoutes(router_, *context_);
    addSyncRoutes(router_, *context_);
    addSaleRoutes(router_, *context_);
    addDocumentRoutes(router_, *context_);
    addPrintRoutes(router_, *context_);
    addUpdateRoutes(router_, *context_);
    addLegalRoutes(router_, *context_);
}

void ShopApp::setAddress(int boundPort, const std::string& publicUrl) {
    context_->boundPort = boundPort;
    context_->publicUrl = publicUrl;
}

void ShopApp::handle(const Request& request, Response& response) const {
    router_.dispatch(request, response);
}

bool ShopApp::needsSignInLane(const Request& request) const {
    return authentication_->needsSignInLane(request);
}

} // namespace ostrel::server
