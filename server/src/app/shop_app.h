#pragma once

#include "config/options.h"
#include "http/http_message.h"
#include "routes/app_context.h"
#include "routes/auth_routes.h"
#include "routes/router.h"
#include "storage/storage.h"

#include <memory>
#include <string>

namespace ostrel::server {

// Everything that answers requests, over one data folder: the database (built and seeded on
// first use), the folder's secrets and every route. No sockets and no TLS: the transport, or a
// test, hands it requests.
class ShopApp {
public:
    // Opens the data folder named in the options, creating and seeding what it lacks.
    explicit ShopApp(const Options& options);
    ShopApp(const ShopApp&) = delete;
    ShopApp& operator=(const ShopApp&) = delete;

    // Where clients reach the server, for the links the routes hand out. Set before serving.
    void setAddress(int boundPort, const std::string& publicUrl);

    // Safe from many threads at once.
    void handle(const Request& request, Response& response) const;
    // Whether a request goes on the sign-in lane (see Authentication::needsSignInLane).
    bool needsSignInLane(const Request& request) const;

private:
    std::unique_ptr<Storage> storage_;
    std::unique_ptr<AppContext> context_;
    std::unique_ptr<Authentication> authentication_;
    Router router_;
};

} // namespace ostrel::server
