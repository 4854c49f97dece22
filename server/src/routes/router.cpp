/*
 * Tries the routes in the order they were added, runs the first whose path and method both fit,
 * and turns exceptions into JSON error replies. dispatch picks the route; run builds the Exchange,
 * authenticates where the route asks for it and calls the handler. Routes must be added before
 * requests are dispatched, since nothing locks routes_.
 */
#include "routes/router.h"

#include "http/access_log.h"
#include "http/response_writer.h"
#include "http/utf8.h"
#include "storage/database.h"

#include <cstdio>

namespace ostrel::server {

void Exchange::reply(int status, const Json& body) {
    response.status = status;
    // Replace invalid UTF-8 rather than failing on text that came in from a client.
    response.setContent(body.dump(-1, ' ', false, Json::error_handler_t::replace),
                        "application/json");
}

void Exchange::replyHtml(int status, const std::string& html) {
    response.status = status;
    response.setContent(html, "text/html; charset=utf-8");
}

void Router::add(const std::string& method, const std::string& pattern, Access access,
                 Handler handler) {
    // The pattern is compiled once here, so a malformed one throws at registration, not during a
    // request.
    routes_.push_back({method, std::regex(pattern), access, std::move(handler)});
}

void Router::dispatch(const Request& request, Response& response) const {
    // Every resource has a UTF-8 name, so a path that is not UTF-8 can only be a client's mistake.
    if (!isValidUtf8(request.path))
        return replyError(response, 400, "the request path is not valid UTF-8");
    // Collects the methods of routes whose path fits but whose method does not. Empty after the
    // loop means an unknown path; with GET and POST registered, a DELETE gets "Allow: GET, POST".
    std::string allowed;
    for (const Route& route : routes_) {
        std::smatch match;
        if (!std::regex_match(request.path, match, route.pattern))
            continue;
        // A HEAD request runs the GET handler.
        if (route.method == request.method || (route.method == "GET" && request.method == "HEAD")) {
            run(route, match, request, response);
            return;
        }
        allowed += (allowed.empty() ? "" : ", ") + route.method;
    }
    if (allowed.empty()) {
        replyError(response, 404, "no such resource: " + request.path);
    } else {
        response.setHeader("Allow", allowed);
        replyError(response, 405, "method " + request.method + " is not allowed here");
    }
}

void Router::run(const Route& route, const std::smatch& match, const Request& request,
                 Response& response) const {
    Exchange exchange{request, response, nullptr, {}};
    // match[0] is the whole path, so params[0] is the first capture group.
    for (std::size_t i = 1; i < match.size(); ++i)
        exchange.params.push_back(match[i]);
    std::optional<User> user;
    try {
        if (route.access == Access::SignedIn) {
            // Inside the try, so a database error during authentication is answered 503 as well.
            user = authenticate_(request);
            if (!user) {
                response.setHeader("WWW-Authenticate", "Bearer");
                replyError(response, 401, "sign-in required or session expired");
                return;
            }
            // Points at the local above, which outlives the handler call. On a public route it
            // stays null, so signedIn() must not be called there.
            exchange.user = &*user;
        }
        route.handler(exchange);
    } catch (const HttpError& error) {
        replyError(response, error.status(), error.what());
    } catch (const nlohmann::json::exception& error) {
        // Values of an unexpected JSON type that a handler did not check by name.
        replyError(response, 400, std::string("malformed request: ") + error.what());
    } catch (const DatabaseError& error) {
        std::fprintf(stderr, "database error on %s %s: %s\n", request.method.c_str(),
                     escapeForLog(request.path).c_str(), error.what());
        replyError(response, 503, "the server's storage is busy; try again");
    } catch (const std::exception& error) {
        // The details go to the log and the client gets a general text. This clause must stay
        // last, or JSON errors would end here as 500.
        std::fprintf(stderr, "failure on %s %s: %s\n", request.method.c_str(),
                     escapeForLog(request.path).c_str(), error.what());
        replyError(response, 500, "internal error");
    }
}

} // namespace ostrel::server
