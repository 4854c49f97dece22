#pragma once

#include "app_context.h"
#include "router.h"

namespace ostrel::server {

// Sign-in (POST /auth/login) and bearer-token checks for every signed-in route.
class Authentication {
public:
    explicit Authentication(AppContext& context);

    std::optional<User> authenticate(const httplib::Request& request) const;
    void addRoutes(Router& router);

private:
    void login(Exchange& exchange) const;

    AppContext& context_;
    // Checked when the user name is unknown, so both failures take the same time.
    std::string decoyHash_;
};

constexpr int tokenLifetimeSeconds = 12 * 60 * 60;

} // namespace ostrel::server
