#pragma once

#include "auth/sign_in_throttle.h"
#include "routes/app_context.h"
#include "routes/router.h"

namespace ostrel::server {

// Sign-in (POST /auth/login), an administrator's approval (POST /auth/approve) and bearer-token
// checks for every signed-in route.
class Authentication {
public:
    explicit Authentication(AppContext& context);

    std::optional<User> authenticate(const Request& request) const;
    void addRoutes(Router& router);
    static bool isSignIn(const Request& request) {
        return request.method == "POST" && request.path == "/api/v1/auth/login";
    }
    // Strangers' sign-ins wait for a password check behind one another, so they run on a lane of
    // their own. Sign-ins refused without a check, and those from an address or for a name that
    // signed in before, run with the other requests and so never queue behind strangers.
    bool needsSignInLane(const Request& request) const;

private:
    void login(Exchange& exchange) const;
    // An administrator's user name and password checked for a signed-in till (a discount beyond
    // the cashier's limit); no token is given.
    void approve(Exchange& exchange) const;

    AppContext& context_;
    // Checked when the user name is unknown, so both failures take the same time.
    std::string decoyHash_;
    mutable SignInThrottle throttle_;
};

constexpr int tokenLifetimeSeconds = 12 * 60 * 60;

} // namespace ostrel::server
