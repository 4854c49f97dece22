#pragma once

#include "services/product_row.h"

#include <QString>
#include <QStringView>

// The product lists' search, matched in memory on the shared rows exactly as the database's
// listing matches it (LocalDatabase::productRows(search)): the trimmed text as a SQLite LIKE
// pattern "%text%" on the name, the SKU or the barcode. "%" stands for any run of characters and
// "_" for one character, as typed; ASCII letters match either case, every other character only
// itself.
namespace productsearch {

// Whether `text` matches the LIKE pattern `pattern` as a whole.
bool like(QStringView text, QStringView pattern);

// The pattern a search text stands for ("%" + trimmed text + "%"); empty for a blank text, which
// lists every product.
QString patternFor(const QString& search);

// Whether the product's name, SKU or barcode matches `pattern` (from patternFor).
bool matches(const ProductRow& product, QStringView pattern);

} // namespace productsearch
