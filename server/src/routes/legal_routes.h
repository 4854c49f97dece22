#pragma once

#include "routes/app_context.h"
#include "routes/router.h"

namespace ostrel::server {

// The product's legal pages, opened in a browser from the sign-in screen and the menu:
// /privacy-policy and /delete-account.
void addLegalRoutes(Router& router, AppContext& context);

} // namespace ostrel::server
