/*
 * Stores products and reads them back as JSON, with a feed event for each product created or
 * changed in stock. The helpers take an open connection and neither lock nor begin a transaction,
 * so the ones that write must be called inside a write; there the product row and its event are
 * committed together. After a write the record is read back from the table, so the event carries
 * exactly what was stored. SKUs are checked in the same write that inserts, which keeps other
 * threads from taking one in between.
 */
#include "common/ids.h"
#include "common/time_util.h"
#include "storage/storage.h"
#include "storage/storage_rows.h"

namespace ostrel::server {

namespace rows {

// Reads by position, so a SELECT passed here must list its columns in this order, as those built
// with productColumns do.
Json product(const Statement& row) {
    return Json{{"id", row.text(0)},
                {"name", row.text(1)},
                {"sku", row.text(2)},
                {"barcode", optionalText(row, 3)},
                {"selling_price", row.real(4)},
                {"cost_price", row.real(5)},
                {"stock_quantity", row.real(6)},
                {"low_stock_level", row.real(7)},
                {"is_active", row.integer(8) != 0},
                {"version", row.integer(9)},
                {"updated_at", row.text(10)}};
}

std::optional<Json> loadProduct(Connection& db, const std::string& id) {
    auto query =
        db.prepare(std::string("SELECT ") + productColumns + " FROM products WHERE id = ?");
    query.with(id);
    if (!query.next())
        return std::nullopt;
    return product(query);
}

// Adds delta inside the UPDATE instead of reading the stock first: stock 10 at version 4 with
// delta -3 becomes 7 at version 5. There is no floor, so stock 2 with delta -3 becomes -1.
bool changeStock(Connection& db, const std::string& productId, double delta) {
    db.prepare("UPDATE products SET stock_quantity = stock_quantity + ?, version = version + 1, "
               "updated_at = ? WHERE id = ?")
        .with(delta, isoNow(), productId)
        .run();
    // An unknown product gives false and adds no event.
    if (db.changes() == 0)
        return false;
    appendEvent(db, "product", productId, "updated", *loadProduct(db, productId));
    return true;
}

} // namespace rows

namespace {

// Products that are not active count too, and the comparison is case-sensitive, like the UNIQUE
// constraint on sku.
bool skuTaken(Connection& db, const std::string& sku) {
    auto query = db.prepare("SELECT 1 FROM products WHERE sku = ?");
    query.with(sku);
    return query.next();
}

// The caller checks the SKU first; a taken one would break the UNIQUE constraint here. New
// products start active, at version 1.
Json insertProduct(Connection& db, const NewProduct& product) {
    std::string id = newUuid();
    db.prepare("INSERT INTO products (id, name, sku, barcode, selling_price, cost_price, "
               "stock_quantity, low_stock_level, is_active, version, updated_at) "
               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 1, 1, ?)")
        .with(id, product.name, product.sku, product.barcode, product.sellingPrice,
              product.costPrice, product.openingStock, product.lowStockLevel, isoNow())
        .run();
    Json record = *rows::loadProduct(db, id);
    rows::appendEvent(db, "product", id, "created", record);
    return record;
}

} // namespace

std::optional<Json> Storage::createProduct(const NewProduct& product) {
    return write([&](Connection& db) -> std::optional<Json> {
        if (skuTaken(db, product.sku))
            return std::nullopt;
        return insertProduct(db, product);
    });
}

// Products with a taken SKU are skipped without a report. Each check sees the inserts before it,
// so for SKUs A, B, A the first A and B are stored and the second A is skipped.
void Storage::createProducts(const std::vector<NewProduct>& products) {
    write([&](Connection& db) {
        for (const NewProduct& product : products)
            if (!skuTaken(db, product.sku))
                insertProduct(db, product);
    });
}

// All the checks come before the first insert: if the products at positions 1 and 3 are taken, {1,
// 3} is returned and nothing is stored. The checks compare with the table only, so the list itself
// must not hold a SKU twice.
std::vector<std::size_t> Storage::importProducts(const std::vector<NewProduct>& products) {
    return write([&](Connection& db) {
        std::vector<std::size_t> taken;
        for (std::size_t i = 0; i < products.size(); ++i)
            if (skuTaken(db, products[i].sku))
                taken.push_back(i);
        if (taken.empty())
            for (const NewProduct& product : products)
                insertProduct(db, product);
        return taken;
    });
}

// Includes products that are not active; an empty catalogue gives [].
Json Storage::allProducts() {
    return read([&](Connection& db) {
        auto query = db.prepare(std::string("SELECT ") + rows::productColumns +
                                " FROM products ORDER BY sku");
        Json found = Json::array();
        while (query.next())
            found.push_back(rows::product(query));
        return found;
    });
}

std::optional<Json> Storage::productById(const std::string& id) {
    return read([&](Connection& db) { return rows::loadProduct(db, id); });
}

std::optional<Json> Storage::productBySku(const std::string& sku) {
    return read([&](Connection& db) -> std::optional<Json> {
        auto query = db.prepare(std::string("SELECT ") + rows::productColumns +
                                " FROM products WHERE sku = ?");
        query.with(sku);
        if (!query.next())
            return std::nullopt;
        return rows::product(query);
    });
}

std::int64_t Storage::productCount(const std::string& skuPrefix) {
    return read([&](Connection& db) {
        // Compares the start of the SKU exactly, where LIKE would ignore ASCII case and treat %
        // and _ as wildcards. An empty prefix compares '' with '' and so counts the whole table.
        auto query = db.prepare("SELECT COUNT(*) FROM products WHERE substr(sku, 1, ?) = ?");
        query.with(static_cast<std::int64_t>(skuPrefix.size()), skuPrefix);
        query.next();
        return query.integer(0);
    });
}

} // namespace ostrel::server
