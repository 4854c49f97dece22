#include "routes/sale_routes.h"

#include "storage/storage.h"

namespace ostrel::server {

void addSaleRoutes(Router& router, AppContext& context) {
    router.add("GET", "/api/v1/sales", Access::SignedIn, [&context](Exchange& exchange) {
        exchange.reply(200, context.storage.recentSales(recentSalesLimit));
    });
}

} // namespace ostrel::server
