#pragma once

#include "auth/sign_in_throttle.h"
#include "routes/app_context.h"
#include "routes/router.h"
#include "storage/storage.h"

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
    // The account of a name and password, throttled like every password guess. A wrong or
    // disabled one is refused with `refusal`; a throttled one with 429, naming the `attempts`.
    Storage::Credentials checkPassword(Exchange& exchange, const std::string& name,
                                       const std::string& password, int refusal,
                                       const std::string& attempts) const;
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
