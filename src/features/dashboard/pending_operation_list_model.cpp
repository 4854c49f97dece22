/*
 * Serves outbox rows to a view, turning a row into display text only when the view asks for it.
 * data() checks the index, and line() describes the row with the product names and keeps the last
 * result, because a view reads several roles of one row in succession. setRows() swaps rows and
 * names together and forgets that kept result.
 */
#include "pending_operation_list_model.h"

PendingOperationListModel::PendingOperationListModel(QObject* parent)
    : QAbstractListModel(parent) {}

int PendingOperationListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

PendingOperationLine PendingOperationListModel::line(int row) const {
    if (row != m_cachedRow) {
        m_cachedLine = pendingops::describe(m_rows.at(static_cast<size_t>(row)), m_names);
        m_cachedRow = row;
    }
    return m_cachedLine;
}

QVariant PendingOperationListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) {
        return {};
    }
    const PendingOperationLine shown = line(index.row());
    switch (role) {
    case OperationIdRole:
        return shown.operationId;
    case KindRole:
        return shown.kind;
    case IconRole:
        return shown.icon;
    case TimeRole:
        return shown.time;
    case SummaryRole:
        return shown.summary;
    case AttemptsRole:
        return shown.attempts;
    case ErrorRole:
        return shown.error;
    case RefusedRole:
        return shown.refused;
    case AccessibleTextRole: {
        QStringList parts{shown.kind, shown.time, shown.summary, shown.attempts};
        if (shown.refused) {
            parts << QStringLiteral("Refused: ") + shown.error;
        }
        // Empty parts are dropped so no stray separators remain: kind, time and summary without
        // attempts give three parts and two commas.
        parts.removeAll(QString());
        return parts.join(QStringLiteral(", "));
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> PendingOperationListModel::roleNames() const {
    return {{OperationIdRole, "operationId"},
            {KindRole, "kind"},
            {IconRole, "icon"},
            {TimeRole, "time"},
            {SummaryRole, "summary"},
            {AttemptsRole, "attempts"},
            {ErrorRole, "error"},
            {RefusedRole, "refused"},
            {AccessibleTextRole, "accessibleText"}};
}

void PendingOperationListModel::setRows(std::vector<OutboxRow> rows,
                                        QHash<QString, QString> productNames) {
    // Compared before the move, while m_rows still holds the old rows; an equal size resets the
    // model without countChanged.
    const bool countChanges = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    m_names = std::move(productNames);
    // The same row number may now mean another operation, so the cache is dropped before
    // endResetModel() lets the view read again.
    m_cachedRow = -1;
    endResetModel();
    if (countChanges) {
        emit countChanged();
    }
}
