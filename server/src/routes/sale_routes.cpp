/*
 * Answers signed-in requests for the latest sales and the latest shift closes, each list capped by
 * a constant from the header.
 */
#include "routes/sale_routes.h"

#include "storage/storage.h"

namespace ostrel::server {

void addSaleRoutes(Router& router, AppContext& context) {
    router.add("GET", "/api/v1/sales", Access::SignedIn, [&context](Exchange& exchange) {
        exchange.reply(200, context.storage.recentSales(recentSalesLimit));
    });
    // The tills' closed shifts with their cash-up, for an administrator only.
    router.add("GET", "/api/v1/shifts", Access::SignedIn, [&context](Exchange& exchange) {
        // Access::SignedIn says nothing about the role, so it is checked here before storage is
        // read.
        if (exchange.signedIn().role != "administrator")
            throw HttpError(403, "only an administrator can list shifts");
        exchange.reply(200, context.storage.recentShiftCloses(recentShiftsLimit));
    });
}

} // namespace ostrel::server
