#pragma once

#include "routes/app_context.h"
#include "routes/router.h"

namespace ostrel::server {

// GET /sales: the latest sales, newest first. GET /shifts: the latest closed shifts (an
// administrator only).
void addSaleRoutes(Router& router, AppContext& context);

constexpr int recentSalesLimit = 100;
constexpr int recentShiftsLimit = 100;

} // namespace ostrel::server
