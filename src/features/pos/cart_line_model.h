#pragma once

#include <QAbstractListModel>
#include <QString>
#include <qqmlintegration.h>
#include <vector>

// The cart's lines for its list, in the order the products were first added. `setLines` updates
// in place: a line whose values changed signals dataChanged, a line gone is removed and a new one
// inserted, so the list keeps its scroll position, its delegates and the keyboard focus in them.
class CartLineModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the Sell area's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    struct Line {
        QString productId;
        QString name;
        QString quantityText;
        QString amountText;   // after the line's discount
        QString discountText; // "−500" or "−10 % (−1,050)"; empty without a discount
        // The stock rule allows one unit more.
        bool canRaise = false;

        bool operator==(const Line&) const = default;
    };

    enum Role {
        ProductIdRole = Qt::UserRole + 1,
        NameRole,
        QuantityTextRole,
        AmountTextRole,
        CanRaiseRole,
        DiscountTextRole,
    };
    Q_ENUM(Role)

    explicit CartLineModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_lines.size()); }
    const std::vector<Line>& lines() const { return m_lines; }
    // The row of the product's line, or -1.
    Q_INVOKABLE int rowOf(const QString& productId) const;

    // Makes the model hold `lines`. The cart only ever drops lines and appends new ones, so the
    // lines kept stay in their order; anything else resets the model.
    void setLines(std::vector<Line> lines);

signals:
    void countChanged();

private:
    std::vector<Line> m_lines;
};
