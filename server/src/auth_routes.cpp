/*
 * Signs users in with a password and later recognises them by the token they were given. login
 * asks the throttle, checks the password, records the outcome and signs a token holding the
 * account's id and name. authenticate reverses this: it verifies the token, then looks the account
 * up by that id and compares the name.
 */
#include "auth_routes.h"

#include "jwt.h"
#include "passwords.h"
#include "storage.h"
#include "time_util.h"

#include <charconv>

namespace ostrel::server {

// The decoy is hashed once here and reused, so a sign-in with an unknown name costs one
// verification, like any other.
Authentication::Authentication(AppContext& context)
    : context_(context), decoyHash_(hashPassword("not a password of anyone")) {}

void Authentication::addRoutes(Router& router) {
    router.add("POST", "/api/v1/auth/login", Access::Public,
               [this](Exchange& exchange) { login(exchange); });
}

void Authentication::login(Exchange& exchange) const {
    Json body = parseJsonObject(exchange.request.body);
    std::string username = requireString(body, "username");
    std::string password = requireString(body, "password");

    // The trimmed name serves both the throttle and the lookup, so added blanks do not open a
    // fresh failure count.
    const std::string name = trimmed(username);
    const std::string& address = exchange.request.remoteAddress;
    auto started = SignInThrottle::Clock::now();
    // Asked before the password is verified, so a refused attempt costs no hashing; it is not
    // recorded as a failure either.
    if (int wait = throttle_.retryAfter(address, name, started)) {
        exchange.response.setHeader("Retry-After", std::to_string(wait));
        throw HttpError(429, "too many failed sign-ins; try again in " + std::to_string(wait) +
                                 " seconds");
    }
    auto credentials = context_.storage.credentialsFor(name);
    bool valid = verifyPassword(credentials ? credentials->passwordHash : decoyHash_, password);
    // The missing account is tested as well as the password, because the decoy hash does have a
    // matching password.
    if (!credentials || !valid) {
        // The clock is read again, since verification may have waited for a slot after `started`
        // was taken.
        throttle_.recordFailure(address, name, SignInThrottle::Clock::now());
        throw HttpError(401, "wrong user name or password");
    }
    throttle_.recordSuccess(address, name, SignInThrottle::Clock::now());

    std::int64_t now = unixNow();
    // authenticate depends on these forms: "sub" must be the id as text, and "username" must equal
    // the stored name exactly.
    Json payload = {{"sub", std::to_string(credentials->user.id)},
                    {"username", credentials->user.username},
                    {"role", credentials->user.role},
                    {"iat", now},
                    {"exp", now + tokenLifetimeSeconds}};
    exchange.reply(200, {{"access_token", signJwt(context_.jwtKey, payload)},
                         {"token_type", "Bearer"},
                         {"expires_in", tokenLifetimeSeconds}});
}

std::optional<User> Authentication::authenticate(const Request& request) const {
    const std::string header = request.header("Authorization");
    const std::string scheme = "Bearer ";
    if (header.size() <= scheme.size() || header.compare(0, scheme.size(), scheme) != 0)
        return std::nullopt;
    auto payload = verifyJwt(context_.jwtKey, trimmed(header.substr(scheme.size())), unixNow(),
                             tokenLifetimeSeconds);
    if (!payload)
        return std::nullopt;
    auto sub = payload->find("sub");
    if (sub == payload->end() || !sub->is_string())
        return std::nullopt;
    const std::string& text = sub->get_ref<const std::string&>();
    std::int64_t id = 0;
    // The whole text must be a number: "12x" parses as 12 but stops before the x, and is refused.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // The account is read afresh, so a removed account or a changed role takes effect at once;
    // its name must match too, so a token never passes to another account under the same id.
    auto user = context_.storage.userById(id);
    auto username = payload->find("username");
    if (!user || username == payload->end() || !username->is_string() ||
        username->get_ref<const std::string&>() != user->username)
        return std::nullopt;
    return user;
}

} // namespace ostrel::server
