#pragma once

#include "routes/app_context.h"
#include "routes/router.h"

namespace ostrel::server {

// POST /billing/print-access/{id} hands out a short-lived signed link to the printable page of a
// document; GET /print/documents/{id} serves that page to whoever holds the link (a browser has
// no bearer token).
void addPrintRoutes(Router& router, AppContext& context);

constexpr int printLinkLifetimeSeconds = 10 * 60;

} // namespace ostrel::server
