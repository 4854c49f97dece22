/*
 * Presents a list of gadget values to Qt views, with one role for each property of the row type.
 * Role numbers are Qt::UserRole plus the property's index, and reading and naming must agree on
 * that. New contents are merged by position, so views hear only about rows that differ.
 */
#include "gadget_list_model.h"

#include <QMetaProperty>
#include <algorithm>

// Only the address is kept, so the meta-object must outlive the model.
GadgetListModel::GadgetListModel(const QMetaObject& rowType, QObject* parent)
    : QAbstractListModel(parent), m_rowType(&rowType) {}

int GadgetListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant GadgetListModel::data(const QModelIndex& index, int role) const {
    const int property = role - Qt::UserRole;
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid) ||
        property < 0 || property >= m_rowType->propertyCount()) {
        return {};
    }
    // Reads the variant's raw storage, so each row must hold exactly the row type.
    return m_rowType->property(property).readOnGadget(m_rows.at(index.row()).constData());
}

QHash<int, QByteArray> GadgetListModel::roleNames() const {
    QHash<int, QByteArray> names;
    for (int property = 0; property < m_rowType->propertyCount(); ++property) {
        names.insert(Qt::UserRole + property, m_rowType->property(property).name());
    }
    return names;
}

void GadgetListModel::setValues(QVariantList rows) {
    const int oldCount = count();
    const int newCount = static_cast<int>(rows.size());
    const int kept = std::min(oldCount, newCount);
    // Rows are matched by position, not identity: going from A, B, C to B, C rewrites rows 0 and
    // 1, then removes row 2.
    for (int row = 0; row < kept; ++row) {
        if (m_rows.at(row) != rows.at(row)) {
            m_rows[row] = rows.at(row);
            emit dataChanged(index(row), index(row));
        }
    }
    if (newCount > oldCount) {
        beginInsertRows({}, oldCount, newCount - 1);
        m_rows.append(rows.mid(oldCount));
        endInsertRows();
    } else if (newCount < oldCount) {
        beginRemoveRows({}, newCount, oldCount - 1);
        m_rows.resize(newCount);
        endRemoveRows();
    }
    if (newCount != oldCount) {
        emit countChanged();
    }
}
