/*
 * Holds what is typed into one product's dialog and, on confirming, freezes it into an outcome
 * that can become a signed stock change. Setters store their value and signal only real changes.
 * Both ways of ending meet in close(), which acts once. From a confirmed outcome, deltaOf() reads
 * the number and payload() builds the JSON around such a delta.
 */
#include "stock_adjustment_state.h"

#include "core/number_text.h"

#include <cmath>

StockAdjustmentState::StockAdjustmentState(ProductRow product, QObject* parent)
    : QObject(parent), m_product(std::move(product)) {}

QString StockAdjustmentState::title() const {
    return QStringLiteral("Update ") + m_product.name;
}

QString StockAdjustmentState::currentStockText() const {
    return numbertext::plainNumberText(m_product.stockQuantity) + QStringLiteral(" units");
}

QList<SegmentEntry> StockAdjustmentState::movements() const {
    return {{QStringLiteral("Receive"), QStringLiteral("add")},
            {QStringLiteral("Remove"), QStringLiteral("remove")}};
}

void StockAdjustmentState::setMovementIndex(int index) {
    // An index other than 0 or 1 leaves the choice as it was.
    if (index < 0 || index > 1 || index == m_movementIndex) {
        return;
    }
    m_movementIndex = index;
    emit movementChanged();
}

QString StockAdjustmentState::movementType() const {
    // Tied to the order in movements(): index 0 is its first segment, so swapping the segments
    // there alone would turn receipts into removals.
    return QString::fromLatin1(m_movementIndex == 0 ? received : removed);
}

void StockAdjustmentState::setQuantityText(const QString& text) {
    if (text != m_quantityText) {
        m_quantityText = text;
        emit quantityTextChanged();
    }
}

void StockAdjustmentState::setReasonText(const QString& text) {
    if (text != m_reasonText) {
        m_reasonText = text;
        emit reasonTextChanged();
    }
}

void StockAdjustmentState::confirm() {
    if (m_open) {
        // Stored before close() emits, so a slot on closed() already finds the outcome; after a
        // cancel it finds none.
        m_outcome = Outcome{movementType(), m_quantityText, m_reasonText};
        close();
    }
}

void StockAdjustmentState::cancel() {
    close();
}

void StockAdjustmentState::close() {
    if (!m_open) {
        return;
    }
    m_open = false;
    emit openChanged();
    emit closed();
}

namespace stockadjustment {

std::optional<double> deltaOf(const StockAdjustmentState::Outcome& outcome) {
    const std::optional<double> quantity = numbertext::readDecimal(outcome.quantityText);
    // The sign comes from the movement type alone, so "-3" and "0" give nothing, while "4" with
    // "removed" gives -4.
    if (!quantity || !std::isfinite(*quantity) || *quantity <= 0) {
        return std::nullopt;
    }
    return outcome.movementType == QLatin1String(StockAdjustmentState::removed) ? -*quantity
                                                                                : *quantity;
}

nlohmann::ordered_json payload(const QString& externalId, const QString& productId, double delta,
                               const QString& movementType, const QString& reason) {
    return {{"external_id", externalId.toStdString()},
            {"product_id", productId.toStdString()},
            {"quantity_delta", delta},
            {"movement_type", movementType.toStdString()},
            {"reason", reason.trimmed().toStdString()}};
}

} // namespace stockadjustment
