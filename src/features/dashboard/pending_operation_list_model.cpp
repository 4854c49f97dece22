#include "pending_operation_list_model.h"

PendingOperationListModel::PendingOperationListModel(QObject* parent)
    : QAbstractListModel(parent) {}

int PendingOperationListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

QVariant PendingOperationListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= count()) {
        return {};
    }
    const PendingOperationLine& line = m_lines[static_cast<size_t>(index.row())];
    switch (role) {
    case OperationIdRole:
        return line.operationId;
    case KindRole:
        return line.kind;
    case IconRole:
        return line.icon;
    case TimeRole:
        return line.time;
    case SummaryRole:
        return line.summary;
    case AttemptsRole:
        return line.attempts;
    case ErrorRole:
        return line.error;
    case RefusedRole:
        return line.refused;
    case AccessibleTextRole: {
        QStringList parts{line.kind, line.time, line.summary, line.attempts};
        if (line.refused) {
            parts << QStringLiteral("Refused: ") + line.error;
        }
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

void PendingOperationListModel::setLines(std::vector<PendingOperationLine> lines) {
    if (lines == m_lines) {
        return;
    }
    const bool countChanges = lines.size() != m_lines.size();
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
    if (countChanges) {
        emit countChanged();
    }
}
