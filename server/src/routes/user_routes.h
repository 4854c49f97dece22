#pragma once

#include "routes/app_context.h"
#include "routes/router.h"

namespace ostrel::server {

// GET /users/me: the signed-in account.
void addUserRoutes(Router& router, AppContext& context);

} // namespace ostrel::server
