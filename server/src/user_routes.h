#pragma once

#include "app_context.h"
#include "router.h"

namespace ostrel::server {

// GET /users/me: the signed-in account.
void addUserRoutes(Router& router, AppContext& context);

} // namespace ostrel::server
