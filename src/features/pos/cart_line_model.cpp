/*
 * Presents the cart's lines to a view as a flat list and brings it up to date with the smallest
 * row changes it can. setLines() compares the new lines with the current ones by product id: it
 * removes, updates and appends rows, or resets the model when the kept rows no longer lead the new
 * list in the same order.
 */
#include "cart_line_model.h"

#include <algorithm>

int CartLineModel::rowCount(const QModelIndex& parent) const {
    // A flat list: no row has children.
    return parent.isValid() ? 0 : count();
}

QVariant CartLineModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Line& line = m_lines[static_cast<size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return line.name;
    case ProductIdRole:
        return line.productId;
    case QuantityTextRole:
        return line.quantityText;
    case AmountTextRole:
        return line.amountText;
    case CanRaiseRole:
        return line.canRaise;
    case DiscountTextRole:
        return line.discountText;
    default:
        return {};
    }
}

QHash<int, QByteArray> CartLineModel::roleNames() const {
    return {{ProductIdRole, "productId"},       {NameRole, "name"},
            {QuantityTextRole, "quantityText"}, {AmountTextRole, "amountText"},
            {CanRaiseRole, "canRaise"},         {DiscountTextRole, "discountText"}};
}

int CartLineModel::rowOf(const QString& productId) const {
    const auto it = std::find_if(m_lines.begin(), m_lines.end(),
                                 [&](const Line& line) { return line.productId == productId; });
    return it == m_lines.end() ? -1 : static_cast<int>(it - m_lines.begin());
}

// From A, B, C to A, C, D: B is removed, A and C are updated if they differ, and D is inserted at
// row 2. From A, B to B, A the model is reset.
void CartLineModel::setLines(std::vector<Line> lines) {
    const int before = count();
    const auto isKept = [&lines](const Line& old) {
        return std::any_of(lines.begin(), lines.end(),
                           [&old](const Line& line) { return line.productId == old.productId; });
    };
    // Lines gone, from the back so the rows still to look at keep their numbers.
    for (int row = count() - 1; row >= 0; --row) {
        if (!isKept(m_lines[size_t(row)])) {
            beginRemoveRows({}, row, row);
            m_lines.erase(m_lines.begin() + row);
            endRemoveRows();
        }
    }
    const size_t kept = m_lines.size();
    // The size test must come first, since std::equal would otherwise read past the end of the
    // shorter new list.
    const bool keptInOrder =
        kept <= lines.size() &&
        std::equal(m_lines.begin(), m_lines.end(), lines.begin(),
                   [](const Line& a, const Line& b) { return a.productId == b.productId; });
    if (!keptInOrder) {
        beginResetModel();
        m_lines = std::move(lines);
        endResetModel();
    } else {
        for (size_t row = 0; row < kept; ++row) {
            if (!(m_lines[row] == lines[row])) {
                m_lines[row] = std::move(lines[row]);
                // Sent without a role list, which tells views that any role may have changed.
                emit dataChanged(index(int(row)), index(int(row)));
            }
        }
        if (lines.size() > kept) {
            // The inserted range is inclusive, hence the minus one.
            beginInsertRows({}, int(kept), int(lines.size()) - 1);
            m_lines.insert(m_lines.end(), std::make_move_iterator(lines.begin() + long(kept)),
                           std::make_move_iterator(lines.end()));
            endInsertRows();
        }
    }
    // Compared with the count from before the removals, so exchanging one product for another
    // signals nothing.
    if (count() != before) {
        emit countChanged();
    }
}
