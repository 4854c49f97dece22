/*
 * Turns CSV text into checked products, and a list of products back into CSV. For reading,
 * splitRecords cuts the text into records with their starting lines, readProductCsv settles the
 * column order from the header, and readProduct fills a NewProduct from a row keyed by column
 * name. A fault in the header ends the reading at once, while a faulty row becomes a refusal and
 * the next row is read. For writing, csvField quotes text in the form splitRecords undoes.
 */
#include "app/product_csv.h"

#include "http/utf8.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <sstream>

namespace ostrel::server {
namespace {

struct CsvRecord {
    int line = 0;
    std::vector<std::string> fields;
    bool unterminatedQuote = false;
};

// Splits the text into records; a line break inside quotes belongs to its field.
std::vector<CsvRecord> splitRecords(const std::string& text) {
    std::vector<CsvRecord> records;
    // The byte-order mark is three bytes long and is skipped, or it would become part of the first
    // column's name.
    std::size_t at = text.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0;
    int line = 1;
    while (at < text.size()) {
        CsvRecord record{line, {}, false};
        std::string field;
        bool quoted = false;
        for (; at < text.size(); ++at) {
            char c = text[at];
            if (quoted) {
                // Inside quotes a doubled quote stands for one, and the extra ++at steps over the
                // second. The field "a ""b""" comes out as a "b".
                if (c == '"' && at + 1 < text.size() && text[at + 1] == '"') {
                    field += '"';
                    ++at;
                } else if (c == '"') {
                    quoted = false;
                } else {
                    if (c == '\n')
                        ++line;
                    field += c;
                }
            } else if (c == '"') {
                quoted = true;
            } else if (c == ',') {
                record.fields.push_back(std::move(field));
                // A moved-from string has an unspecified value, so it is cleared before the next
                // field is collected.
                field.clear();
            } else if (c == '\n') {
                ++at;
                break;
            } else if (c != '\r') {
                field += c;
            }
        }
        // The last field has no comma after it, so it is added here. A row ending in a comma
        // therefore gets an empty last field.
        record.fields.push_back(std::move(field));
        record.unterminatedQuote = quoted;
        ++line;
        bool blank = record.fields.size() == 1 && record.fields[0].empty();
        if (!blank)
            records.push_back(std::move(record));
    }
    return records;
}

std::optional<double> readNumber(const std::string& text) {
    double value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so end must reach the end of the
    // text: "12abc" is refused. It does accept "inf" and "nan", which isfinite turns away.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
        !std::isfinite(value))
        return std::nullopt;
    return value;
}

// One row's fields by column name, checked; the reason when the row is refused.
std::optional<std::string> readProduct(const std::map<std::string, std::string>& row,
                                       NewProduct& product) {
    // A column the header left out reads as empty text, just like an empty cell, so both get the
    // same fallback or "missing" reason.
    auto field = [&](const std::string& name) {
        auto found = row.find(name);
        return found == row.end() ? std::string() : trimmed(found->second);
    };
    product.sku = field("sku");
    product.name = field("name");
    if (product.sku.empty())
        return "missing sku";
    if (product.name.empty())
        return "missing name";
    // size() counts bytes, so a name with letters outside ASCII reaches the limit with fewer than
    // 200 characters.
    if (product.name.size() > 200 || product.sku.size() > 100)
        return "name or sku too long";
    if (std::string barcode = field("barcode"); !barcode.empty()) {
        if (barcode.size() > 100)
            return "barcode too long";
        product.barcode = barcode;
    }
    struct NumberColumn {
        const char* name;
        // A reference into product, so the loop below writes straight to its fields even though
        // column is const.
        double& target;
        std::optional<double> fallback; // nothing: required
        bool mayBeNegative;
    };
    for (const NumberColumn& column :
         {NumberColumn{"selling_price", product.sellingPrice, std::nullopt, false},
          NumberColumn{"cost_price", product.costPrice, 0.0, false},
          NumberColumn{"stock", product.openingStock, 0.0, true},
          NumberColumn{"low_stock_level", product.lowStockLevel, 5.0, true}}) {
        std::string text = field(column.name);
        if (text.empty()) {
            // Tests whether there is a fallback, not its value: a fallback of 0.0 still counts as
            // one.
            if (!column.fallback)
                return std::string("missing ") + column.name;
            column.target = *column.fallback;
            continue;
        }
        auto value = readNumber(text);
        if (!value)
            return std::string("bad number in ") + column.name + ": " + text;
        if (*value < 0 && !column.mayBeNegative)
            return std::string("negative ") + column.name + ": " + text;
        column.target = *value;
    }
    return std::nullopt;
}

std::string csvField(const std::string& text) {
    // A lone CR needs quotes as well, because splitRecords drops CR outside them.
    if (text.find_first_of(",\"\r\n") == std::string::npos)
        return text;
    std::string quoted = "\"";
    for (char c : text)
        quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    return quoted + "\"";
}

// Fifteen significant digits keep a decimal such as 0.1 from printing as 0.10000000000000001.
// Trailing zeros are not written, so 5.0 becomes "5".
std::string numberText(double value) {
    std::ostringstream out;
    out.precision(15);
    out << value;
    return out.str();
}

} // namespace

ProductCsvRows readProductCsv(const std::string& text) {
    ProductCsvRows result;
    std::vector<CsvRecord> records = splitRecords(text);
    // Blank lines make no records, so a text of nothing but line breaks ends here too.
    if (records.empty()) {
        result.refused.push_back({1, "no header line"});
        return result;
    }
    const CsvRecord& header = records.front();
    std::vector<std::string> columns;
    for (const std::string& name : header.fields) {
        std::string column = trimmed(name);
        bool known = false;
        for (const std::string& expected : productCsvColumns)
            known = known || expected == column;
        // Names must match exactly, including case. A repeated name is refused because the row map
        // below holds one value per column.
        if (!known || std::find(columns.begin(), columns.end(), column) != columns.end()) {
            result.refused.push_back(
                {header.line, (known ? "column named twice: " : "unknown column: ") + column});
            return result;
        }
        columns.push_back(column);
    }
    for (const char* required : {"sku", "name", "selling_price"})
        if (std::find(columns.begin(), columns.end(), required) == columns.end()) {
            result.refused.push_back({header.line, std::string("no ") + required + " column"});
            return result;
        }

    // The line on which each accepted SKU first appeared. Rows refused earlier in the loop are not
    // entered, so they do not make a later row a duplicate.
    std::map<std::string, int> skuLines;
    for (std::size_t i = 1; i < records.size(); ++i) {
        const CsvRecord& record = records[i];
        auto refuse = [&](std::string reason) {
            result.refused.push_back({record.line, std::move(reason)});
        };
        if (record.unterminatedQuote) {
            refuse("a quoted field is not closed");
            continue;
        }
        // The loop below indexes the fields by column, so the counts must agree first. An unquoted
        // comma in a name shows up here as one field too many.
        if (record.fields.size() != columns.size()) {
            refuse("expected " + std::to_string(columns.size()) + " fields, found " +
                   std::to_string(record.fields.size()));
            continue;
        }
        std::map<std::string, std::string> row;
        bool utf8 = true;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            utf8 = utf8 && isValidUtf8(record.fields[c]);
            row[columns[c]] = record.fields[c];
        }
        if (!utf8) {
            refuse("not UTF-8 text");
            continue;
        }
        NewProduct product;
        if (auto reason = readProduct(row, product)) {
            refuse(*reason);
            continue;
        }
        // emplace leaves an existing entry alone, so a third use of a SKU is also reported against
        // the first line.
        auto [earlier, fresh] = skuLines.emplace(product.sku, record.line);
        if (!fresh) {
            refuse("duplicate SKU " + product.sku + " (also on line " +
                   std::to_string(earlier->second) + ")");
            continue;
        }
        // Both lists grow together: the import command uses a product's index to look up its line.
        result.products.push_back(std::move(product));
        result.lines.push_back(record.line);
    }
    return result;
}

// The fields are written in the order of productCsvColumns, so a change to that list must be made
// here too. The "stock" column is filled from "stock_quantity", and a barcode that is not a string
// becomes an empty field. A missing key makes at() throw.
std::string writeProductCsv(const Json& products) {
    std::string text;
    for (std::size_t i = 0; i < productCsvColumns.size(); ++i)
        text += (i ? "," : "") + productCsvColumns[i];
    text += "\r\n";
    for (const Json& product : products) {
        text += csvField(product.at("sku").get<std::string>()) + ",";
        text += csvField(product.at("name").get<std::string>()) + ",";
        const Json& barcode = product.at("barcode");
        text += (barcode.is_string() ? csvField(barcode.get<std::string>()) : "") + ",";
        text += numberText(product.at("selling_price").get<double>()) + ",";
        text += numberText(product.at("cost_price").get<double>()) + ",";
        text += numberText(product.at("stock_quantity").get<double>()) + ",";
        text += numberText(product.at("low_stock_level").get<double>()) + "\r\n";
    }
    return text;
}

} // namespace ostrel::server
