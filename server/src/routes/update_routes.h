#pragma once

#include "routes/app_context.h"
#include "routes/router.h"

namespace ostrel::server {

// GET /app-updates/latest (is there a newer build for this platform?) and the installer files
// themselves, served from the data folder's downloads/.
void addUpdateRoutes(Router& router, AppContext& context);

} // namespace ostrel::server
