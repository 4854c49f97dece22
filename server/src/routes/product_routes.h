#pragma once

#include "routes/app_context.h"
#include "routes/router.h"

namespace ostrel::server {

// POST /products (create) and GET /products/{id}.
void addProductRoutes(Router& router, AppContext& context);

} // namespace ostrel::server
