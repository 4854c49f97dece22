#pragma once

#include <QObject>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <qqmlintegration.h>

class ApiError;

// The new-product form: seven texts as typed, three of them with a starting value. Nothing is
// checked while it is open; it closes by "Add product" (confirmed), by "Cancel" or by the view
// closing itself (a tap outside). Made fresh for every new product.
class NewProductFormState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the stock area for each new product")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString name MEMBER m_name NOTIFY fieldsChanged)
    Q_PROPERTY(QString sku MEMBER m_sku NOTIFY fieldsChanged)
    Q_PROPERTY(QString barcode MEMBER m_barcode NOTIFY fieldsChanged)
    Q_PROPERTY(QString sellingPrice MEMBER m_sellingPrice NOTIFY fieldsChanged)
    Q_PROPERTY(QString costPrice MEMBER m_costPrice NOTIFY fieldsChanged)
    Q_PROPERTY(QString openingStock MEMBER m_openingStock NOTIFY fieldsChanged)
    Q_PROPERTY(QString lowStockLevel MEMBER m_lowStockLevel NOTIFY fieldsChanged)

public:
    // The seven texts when the form was confirmed.
    struct Fields {
        QString name;
        QString sku;
        QString barcode;
        QString sellingPrice;
        QString costPrice = QStringLiteral("0");
        QString openingStock = QStringLiteral("0");
        QString lowStockLevel = QStringLiteral("5");
    };
    using Outcome = Fields;

    explicit NewProductFormState(QObject* parent = nullptr);

    bool isOpen() const { return m_open; }
    Fields fields() const;
    void setFields(const Fields& fields);

    // "Add product": closes the form with its values.
    Q_INVOKABLE void confirm();
    // "Cancel", a tap outside, Escape: closes it without a result. Nothing once closed.
    Q_INVOKABLE void cancel();

    const std::optional<Outcome>& outcome() const { return m_outcome; }

signals:
    void openChanged();
    void fieldsChanged();
    void closed();

private:
    void close();

    bool m_open = true;
    QString m_name;
    QString m_sku;
    QString m_barcode;
    QString m_sellingPrice;
    QString m_costPrice;
    QString m_openingStock;
    QString m_lowStockLevel;
    std::optional<Outcome> m_outcome;
};

namespace newproduct {

inline constexpr const char* incompleteMessage = "Enter a product name, SKU, and selling price.";
inline constexpr const char* addedMessage = "Product added to inventory.";
// The product was created, but the reply cannot be stored; a later pull brings it.
inline constexpr const char* unusableReplyMessage =
    "The server's reply could not be read. The product shows after the next sync.";

// The body of POST /products, keys in the server's order, numbers as reals (1500 as 1500.0) and
// `barcode` null when blank. Nothing when the name or SKU is blank or the selling price does not
// read as a number.
std::optional<nlohmann::ordered_json> requestBody(const NewProductFormState::Fields& fields);

// Whether a reply can be stored as a product: an object with every column the products table
// requires, each of its type.
bool isProductRecord(const nlohmann::ordered_json& reply);

// What the shopkeeper reads when the server call failed: the server's own reason when it gave
// one, otherwise a plain sentence for the kind of failure.
QString failureMessage(const ApiError& error);

// The text of any other failure, with its first "Exception: " removed.
QString failureText(const char* what);

} // namespace newproduct
