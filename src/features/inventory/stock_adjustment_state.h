#pragma once

#include "features/segment_entry.h"
#include "services/product_row.h"

#include <QList>
#include <QObject>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>
#include <qqmlintegration.h>

// The stock adjustment dialog of one product: receive or remove, the quantity and the reason as
// typed. Nothing is checked while it is open; it closes by "Update stock" (confirmed), by
// "Cancel" or by the view closing itself (a tap outside). Made fresh for every adjustment.
class StockAdjustmentState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the stock area for each adjustment")
    Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString currentStockText READ currentStockText CONSTANT)
    Q_PROPERTY(QList<SegmentEntry> movements READ movements CONSTANT)
    Q_PROPERTY(int movementIndex READ movementIndex WRITE setMovementIndex NOTIFY movementChanged)
    Q_PROPERTY(
        QString quantityText READ quantityText WRITE setQuantityText NOTIFY quantityTextChanged)
    Q_PROPERTY(QString reasonText READ reasonText WRITE setReasonText NOTIFY reasonTextChanged)

public:
    static constexpr const char* received = "received";
    static constexpr const char* removed = "removed";

    // What the dialog held when it was confirmed.
    struct Outcome {
        QString movementType;
        QString quantityText;
        QString reasonText;
    };

    explicit StockAdjustmentState(ProductRow product, QObject* parent = nullptr);

    const ProductRow& product() const { return m_product; }
    bool isOpen() const { return m_open; }
    // "Update " + the product's name.
    QString title() const;
    // The listed stock as plain number text + " units" ("10.0 units").
    QString currentStockText() const;
    // The two joined segments, "Receive" then "Remove".
    QList<SegmentEntry> movements() const;

    int movementIndex() const { return m_movementIndex; }
    void setMovementIndex(int index);
    QString movementType() const;
    QString quantityText() const { return m_quantityText; }
    void setQuantityText(const QString& text);
    QString reasonText() const { return m_reasonText; }
    void setReasonText(const QString& text);

    // "Update stock": closes the dialog with its values.
    Q_INVOKABLE void confirm();
    // "Cancel", a tap outside, Escape: closes it without a result. Nothing once closed.
    Q_INVOKABLE void cancel();

    // Set once the dialog was confirmed.
    const std::optional<Outcome>& outcome() const { return m_outcome; }

signals:
    void openChanged();
    void movementChanged();
    void quantityTextChanged();
    void reasonTextChanged();
    // Once, when the dialog has closed (confirmed or not).
    void closed();

private:
    void close();

    ProductRow m_product;
    bool m_open = true;
    int m_movementIndex = 0;
    QString m_quantityText;
    QString m_reasonText;
    std::optional<Outcome> m_outcome;
};

namespace stockadjustment {

// The change a confirmed dialog asks for: the quantity read as a decimal number, negated for a
// removal. Nothing when the quantity does not read as a number or is not above zero.
std::optional<double> deltaOf(const StockAdjustmentState::Outcome& outcome);

// The payload of the `inventory.adjust` operation, keys in the server's order; `quantity_delta`
// is written as a real number (5 as 5.0) and the reason without blanks around it.
nlohmann::ordered_json payload(const QString& externalId, const QString& productId, double delta,
                               const QString& movementType, const QString& reason);

} // namespace stockadjustment
