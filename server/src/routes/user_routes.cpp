/*
 * Answers GET /api/v1/users/me with the signed-in account's id, username, role and full name, the
 * last sent as JSON null when it is unset.
 */
#include "routes/user_routes.h"

namespace ostrel::server {

void addUserRoutes(Router& router, AppContext&) {
    router.add("GET", "/api/v1/users/me", Access::SignedIn, [](Exchange& exchange) {
        const User& user = exchange.signedIn();
        exchange.reply(200, {{"id", user.id},
                             {"username", user.username},
                             {"full_name", user.fullName ? Json(*user.fullName) : Json(nullptr)},
                             {"role", user.role}});
    });
}

} // namespace ostrel::server
