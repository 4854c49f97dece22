/*
 * Lets a signed-in client create a product and fetch one by id. Creation checks the whole JSON
 * body into a NewProduct before storage is called; an empty result from storage is answered as a
 * SKU already in use (409), and an empty lookup as 404.
 */
#include "routes/product_routes.h"

#include "storage/storage.h"

namespace ostrel::server {
namespace {

NewProduct readNewProduct(const Json& body) {
    NewProduct product;
    product.name = requireNonEmptyString(body, "name");
    product.sku = requireNonEmptyString(body, "sku");
    // A barcode that is absent or only whitespace leaves the field unset instead of storing an
    // empty text.
    if (auto barcode = optionalString(body, "barcode"); barcode && !trimmed(*barcode).empty())
        product.barcode = trimmed(*barcode);
    product.sellingPrice = requireNumber(body, "selling_price");
    product.costPrice = optionalNumber(body, "cost_price").value_or(0);
    product.openingStock = optionalNumber(body, "opening_stock").value_or(0);
    product.lowStockLevel = optionalNumber(body, "low_stock_level").value_or(5);
    // Stock figures may be negative (the app shows them); prices may not.
    if (product.sellingPrice < 0 || product.costPrice < 0)
        throw badRequest("selling_price and cost_price cannot be negative");
    // size() counts bytes, not letters: a name of 101 two-byte letters is 202 bytes and is
    // refused.
    if (product.name.size() > 200 || product.sku.size() > 100 ||
        (product.barcode && product.barcode->size() > 100))
        throw badRequest("name, sku or barcode is too long");
    return product;
}

} // namespace

void addProductRoutes(Router& router, AppContext& context) {
    router.add("POST", "/api/v1/products", Access::SignedIn, [&context](Exchange& exchange) {
        NewProduct product = readNewProduct(parseJsonObject(exchange.request.body));
        auto created = context.storage.createProduct(product);
        // Nothing was looked up beforehand; the create call itself reports the clash.
        if (!created)
            throw HttpError(409, "the SKU " + product.sku + " is already in use");
        exchange.reply(201, *created);
    });

    router.add("GET", "/api/v1/products/([^/]+)", Access::SignedIn, [&context](Exchange& exchange) {
        auto product = context.storage.productById(exchange.params[0]);
        if (!product)
            throw HttpError(404, "no such product");
        exchange.reply(200, *product);
    });
}

} // namespace ostrel::server
