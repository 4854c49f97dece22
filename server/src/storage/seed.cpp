/*
 * Fills the storage with demo data read from JSON files and, separately, pads the catalogue with
 * generated products. seedDatabase handles users, shop settings, products, sales and documents in
 * turn; products come before sales because each sale line needs a stored product's id. Sale and
 * document dates are worked out from the current time, so the data stays recent whenever it is
 * made. A missing file, bad JSON or a missing required field ends the run with an exception.
 */
#include "storage/seed.h"

#include "auth/passwords.h"
#include "common/ids.h"
#include "common/json_input.h"
#include "common/time_util.h"
#include "storage/document_types.h"
#include "storage/storage.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace ostrel::server {
namespace {

using std::chrono::hours;
using std::chrono::minutes;

// Reports both a missing file and a parse failure as a runtime_error naming the file; missing
// fields surface later, from at() in the callers.
Json readSeedFile(const std::string& seedDir, const std::string& name) {
    std::ifstream file(seedDir + "/" + name);
    if (!file)
        throw std::runtime_error("seed file missing: " + seedDir + "/" + name);
    std::stringstream text;
    text << file.rdbuf();
    try {
        return Json::parse(text.str());
    } catch (const Json::exception& error) {
        throw std::runtime_error("seed file " + name + " is not valid JSON: " + error.what());
    }
}

// A missing key, a JSON null and a value of another type all count as absent, so none of them
// throws.
std::optional<std::string> optionalText(const Json& entry, const char* key) {
    auto it = entry.find(key);
    if (it == entry.end() || !it->is_string())
        return std::nullopt;
    return it->get<std::string>();
}

// The seed file lists demo passwords in plain text; only their argon2id hashes are stored.
void seedUsers(Storage& storage, const Json& seed) {
    for (const Json& entry : seed.at("users")) {
        User user;
        user.username = entry.at("username").get<std::string>();
        user.role = entry.at("role").get<std::string>();
        if (entry.contains("full_name") && entry["full_name"].is_string())
            user.fullName = entry["full_name"].get<std::string>();
        storage.addUser(user, hashPassword(entry.at("password").get<std::string>()));
    }
}

void seedProducts(Storage& storage, const Json& seed) {
    std::vector<NewProduct> products;
    for (const Json& entry : seed.at("products")) {
        NewProduct product;
        product.name = entry.at("name").get<std::string>();
        product.sku = entry.at("sku").get<std::string>();
        if (entry.contains("barcode") && entry["barcode"].is_string())
            product.barcode = entry["barcode"].get<std::string>();
        product.sellingPrice = entry.at("selling_price").get<double>();
        product.costPrice = entry.at("cost_price").get<double>();
        product.openingStock = entry.at("stock_quantity").get<double>();
        product.lowStockLevel = entry.at("low_stock_level").get<double>();
        products.push_back(product);
    }
    storage.createProducts(products);
}

// Minutes since local midnight now, so today's demo sales all fall on today's local date.
int minutesIntoToday() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local.tm_hour * 60 + local.tm_min;
}

// A month of counter sales ending now, laid out from the seed's pattern with a fixed random
// seed: the same data every time, always ending today.
void seedSales(Storage& storage, const Json& pattern, const std::vector<Json>& products) {
    // With no products, picking a product index below would use the range 0 to -1, which the
    // distribution doesn't allow.
    if (products.empty())
        return;
    std::mt19937 random(pattern.value("random_seed", 7u));
    int days = pattern.value("days", 30);
    int fewest = pattern.at("sales_per_day").at(0).get<int>();
    int most = pattern.at("sales_per_day").at(1).get<int>();
    std::vector<std::string> methods =
        pattern.value("payment_methods", std::vector<std::string>{"cash"});
    // Both ends are inclusive. All picks draw from one generator, so adding, removing or
    // reordering a call changes what is generated after it.
    auto pick = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };

    auto now = Clock::now();
    int todayMinutes = minutesIntoToday();
    std::vector<Sale> sales;
    for (int day = days - 1; day >= 0; --day) {
        int count = pick(fewest, most);
        for (int i = 0; i < count; ++i) {
            Sale sale;
            sale.externalId = newUuid();
            // At 10:00 todayMinutes is 600, so the pick runs from 1 to 599 minutes ago. std::max
            // keeps the range valid in the first minutes of the day, when the upper end would drop
            // below 1.
            if (day == 0) {
                // Today: spread over the time since midnight (at least a minute ago).
                sale.createdAt = isoUtc(now - minutes(pick(1, std::max(1, todayMinutes - 1))));
            } else {
                // Earlier days: shop hours, 08:00 to 20:00 local time.
                auto midnight = now - minutes(todayMinutes) - hours(24 * day);
                // At 10:30 todayMinutes is 630, so for day 2 the base is now less 630 minutes and
                // 48 hours, the start of the day before yesterday; adding 480 to 1200 minutes
                // gives 08:00 to 20:00.
                sale.createdAt = isoUtc(midnight + minutes(pick(8 * 60, 20 * 60)));
            }
            sale.paymentMethod = methods[pick(0, static_cast<int>(methods.size()) - 1)];
            int lines = pick(1, 4);
            for (int l = 0; l < lines; ++l) {
                const Json& product = products[pick(0, static_cast<int>(products.size()) - 1)];
                sale.lines.push_back(SaleLine{product["id"].get<std::string>(),
                                              static_cast<double>(pick(1, 3)),
                                              product["selling_price"].get<double>(), 0});
            }
            sales.push_back(std::move(sale));
        }
    }
    storage.recordHistoricSales(sales);
}

void seedDocuments(Storage& storage, const Json& seed) {
    auto now = Clock::now();
    int index = 0;
    for (const Json& entry : seed.at("documents")) {
        NewDocument document;
        document.type = entry.at("document_type").get<std::string>();
        const DocumentType* type = findDocumentType(document.type);
        if (!type)
            throw std::runtime_error("seed document of unknown type " + document.type);
        // The due date counts from the issue date, not from now: issued 10 days ago and due in 30
        // days falls 20 days ahead.
        auto issued = now - hours(24 * entry.value("issued_days_ago", 0));
        document.issueDate = isoDate(issued);
        if (entry.contains("due_in_days"))
            document.dueDate = isoDate(issued + hours(24 * entry["due_in_days"].get<int>()));
        document.counterpartyName = entry.at("counterparty_name").get<std::string>();
        document.counterpartyPhone = optionalText(entry, "counterparty_phone");
        document.counterpartyEmail = optionalText(entry, "counterparty_email");
        document.counterpartyAddress = optionalText(entry, "counterparty_address");
        document.discount = entry.value("discount", 0.0);
        document.tax = entry.value("tax", 0.0);
        document.notes = entry.value("notes", "");
        document.status = entry.value("status", "draft");
        for (const Json& item : entry.at("items"))
            document.lines.push_back(DocumentLine{item.at("description").get<std::string>(),
                                                  item.at("quantity").get<double>(),
                                                  item.at("unit_price").get<double>()});
        // The first document is created 59 minutes before its issue moment and the second 58, so
        // documents issued on the same day have creation times in file order.
        document.createdAt = isoUtc(issued - minutes(60 - ++index));
        storage.createDocument(document, type->numberPrefix, type->label, 1);
    }
}

} // namespace

void seedDatabase(Storage& storage, const std::string& seedDir) {
    seedUsers(storage, readSeedFile(seedDir, "users.json"));
    storage.setSetting("shop", readSeedFile(seedDir, "shop.json").dump());
    Json catalogue = readSeedFile(seedDir, "products.json");
    seedProducts(storage, catalogue);
    // Reads the stored products back by SKU to get the ids that seedSales puts in its sale lines.
    // A SKU that isn't found is left out.
    std::vector<Json> products;
    for (const Json& entry : catalogue.at("products"))
        if (auto product = storage.productBySku(entry.at("sku").get<std::string>()))
            products.push_back(*product);
    seedSales(storage, readSeedFile(seedDir, "sales.json"), products);
    seedDocuments(storage, readSeedFile(seedDir, "documents.json"));
}

// Tops the generated products up to `count` instead of adding `count` more: with 300 present and a
// count of 1000 it makes items 301 to 1000, and with 1000 present it makes none. Numbering goes on
// from the number found, which relies on earlier items being numbered without gaps.
void generateProducts(Storage& storage, int count) {
    const std::string prefix = "GEN-";
    std::int64_t existing = storage.productCount(prefix);
    std::mt19937 random(static_cast<unsigned>(existing) + 1);
    std::uniform_int_distribution<int> price(5, 2000);
    std::vector<NewProduct> batch;
    for (std::int64_t i = existing + 1; i <= count; ++i) {
        char sku[32], barcode[32];
        // Zero padding gives fixed widths: item 42 becomes GEN-0000042 with the 13-digit barcode
        // 2900000000042.
        std::snprintf(sku, sizeof sku, "GEN-%07lld", static_cast<long long>(i));
        std::snprintf(barcode, sizeof barcode, "29%011lld", static_cast<long long>(i));
        // A draw of 12 becomes a selling price of 1200 and a cost price of 840.
        double selling = price(random) * 100.0;
        batch.push_back(NewProduct{"Catalogue item " + std::to_string(i), sku, std::string(barcode),
                                   selling, std::round(selling * 0.7), 50, 5});
        // Storing in batches bounds memory use; 12000 new items go in as 5000, 5000 and a last
        // 2000 when i reaches count.
        if (batch.size() == 5000 || i == count) {
            storage.createProducts(batch);
            batch.clear();
        }
    }
    if (count > existing)
        std::fprintf(stderr, "generated %lld catalogue products\n",
                     static_cast<long long>(count - existing));
}

} // namespace ostrel::server
