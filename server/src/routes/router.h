#pragma once

#include "common/json_input.h"
#include "http/http_message.h"
#include "storage/user.h"

#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace ostrel::server {

// One request on its way through a handler.
struct Exchange {
    const Request& request;
    Response& response;
    const User* user = nullptr;      // set for routes that need a signed-in account
    std::vector<std::string> params; // the pattern's capture groups

    void reply(int status, const Json& body);
    void replyHtml(int status, const std::string& html);
    const User& signedIn() const { return *user; }
};

enum class Access { Public, SignedIn };

// Maps method and path to handlers. Unknown paths answer 404, a known path with another method
// 405, a signed-in route without a valid token 401, and a handler's failure its own status;
// every error reply is JSON {"error": ...}.
class Router {
public:
    using Handler = std::function<void(Exchange&)>;
    using Authenticator = std::function<std::optional<User>(const Request&)>;

    explicit Router(Authenticator authenticate) : authenticate_(std::move(authenticate)) {}

    void add(const std::string& method, const std::string& pattern, Access access, Handler handler);
    void dispatch(const Request& request, Response& response) const;

private:
    struct Route {
        std::string method;
        std::regex pattern;
        Access access;
        Handler handler;
    };
    void run(const Route& route, const std::smatch& match, const Request& request,
             Response& response) const;

    Authenticator authenticate_;
    std::vector<Route> routes_;
};

} // namespace ostrel::server
