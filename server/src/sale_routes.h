#pragma once

#include "app_context.h"
#include "router.h"

namespace ostrel::server {

// GET /sales: the latest sales, newest first.
void addSaleRoutes(Router& router, AppContext& context);

constexpr int recentSalesLimit = 100;

} // namespace ostrel::server
