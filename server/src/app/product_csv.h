#pragma once

#include "common/json_input.h"
#include "storage/records.h"

#include <string>
#include <vector>

namespace ostrel::server {

// The catalogue as CSV (RFC 4180: comma-separated, fields with commas, quotes or line breaks in
// double quotes, "" for a quote; UTF-8, an opening byte-order mark ignored). The first line names
// the columns, in any order: sku, name and selling_price are required; barcode, cost_price, stock
// (opening stock, may be negative) and low_stock_level are optional (0, 0 and 5 when left out).
inline const std::vector<std::string> productCsvColumns = {
    "sku", "name", "barcode", "selling_price", "cost_price", "stock", "low_stock_level"};

struct CsvRefusal {
    int line = 0; // where the row starts in the file, from 1
    std::string reason;
};

struct ProductCsvRows {
    std::vector<NewProduct> products;
    std::vector<int> lines; // the line each product came from
    std::vector<CsvRefusal> refused;
};

// Reads and checks every row; a row that breaks a rule is refused with its reason and the others
// are still read, so one pass reports every mistake. SKUs are checked against each other here,
// not against the shop's catalogue.
ProductCsvRows readProductCsv(const std::string& text);

// The products (records as the storage gives them) as CSV with the columns above; reading it
// back gives the same products.
std::string writeProductCsv(const Json& products);

} // namespace ostrel::server
