#pragma once

#include "routes/app_context.h"
#include "routes/router.h"

namespace ostrel::server {

// The offline clients' sync: POST /sync/push (sales and stock adjustments recorded on a device)
// and GET /sync/pull (the product change feed, paged by cursor).
void addSyncRoutes(Router& router, AppContext& context);

} // namespace ostrel::server
