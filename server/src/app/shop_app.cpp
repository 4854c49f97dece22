/*
 * Wires the database, the shared context, authentication and the routes into one object, then
 * passes requests to the router. The constructor builds these in dependency order, setAddress
 * completes the context once the port is known, and only then should requests arrive.
 */
#include "app/shop_app.h"

#include "app/data_folder.h"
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

namespace ostrel::server {

// The lambda reads authentication_ when it is called, not when it is made. The pointer is still
// null here, so the router must not call it before the body below has set it.
ShopApp::ShopApp(const Options& options)
    : storage_(openDataFolder(options)),
      router_([this](const Request& request) { return authentication_->authenticate(request); }) {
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

// Writes the context without a lock, so it must finish before other threads call handle.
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
