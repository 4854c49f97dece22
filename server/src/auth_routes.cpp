#include "auth_routes.h"

#include "jwt.h"
#include "passwords.h"
#include "storage.h"
#include "time_util.h"

#include <charconv>

namespace ostrel::server {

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

    auto credentials = context_.storage.credentialsFor(trimmed(username));
    bool valid = verifyPassword(credentials ? credentials->passwordHash : decoyHash_, password);
    if (!credentials || !valid)
        throw HttpError(401, "wrong user name or password");

    std::int64_t now = unixNow();
    Json payload = {{"sub", std::to_string(credentials->user.id)},
                    {"username", credentials->user.username},
                    {"role", credentials->user.role},
                    {"iat", now},
                    {"exp", now + tokenLifetimeSeconds}};
    exchange.reply(200, {{"access_token", signJwt(context_.jwtKey, payload)},
                         {"token_type", "Bearer"},
                         {"expires_in", tokenLifetimeSeconds}});
}

std::optional<User> Authentication::authenticate(const httplib::Request& request) const {
    const std::string header = request.get_header_value("Authorization");
    const std::string scheme = "Bearer ";
    if (header.size() <= scheme.size() || header.compare(0, scheme.size(), scheme) != 0)
        return std::nullopt;
    auto payload = verifyJwt(context_.jwtKey, trimmed(header.substr(scheme.size())), unixNow());
    if (!payload)
        return std::nullopt;
    auto sub = payload->find("sub");
    if (sub == payload->end() || !sub->is_string())
        return std::nullopt;
    const std::string& text = sub->get_ref<const std::string&>();
    std::int64_t id = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    // The account is read afresh, so a removed account or a changed role takes effect at once.
    return context_.storage.userById(id);
}

} // namespace ostrel::server
