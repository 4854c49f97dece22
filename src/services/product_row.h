#pragma once

#include <QString>
#include <optional>

// One row of the local products table, typed: what the product lists (point of sale, stock,
// dashboard, the document editor's product picker) read. Reading rows straight into this struct
// is several times cheaper than building a JSON object per row, which matters with tens of
// thousands of products. Writes keep the map form (LocalDatabase::upsertProduct), because pulled
// and created products may carry keys the table does not have.
struct ProductRow {
    QString id;
    QString name;
    QString sku;
    std::optional<QString> barcode;
    double sellingPrice = 0;
    double costPrice = 0;
    double stockQuantity = 0;
    double lowStockLevel = 0;
    bool isActive = false;
    qint64 version = 0;
    QString updatedAt;

    friend bool operator==(const ProductRow&, const ProductRow&) = default;
};
