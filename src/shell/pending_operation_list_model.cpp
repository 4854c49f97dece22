/*
 * Feeds a list view with the rows of the outbox, building a row's display texts only when one of
 * its roles is read. setRows() takes each new reading and decides whether the view can be told of
 * removals and additions or has to start over. Between those calls data() answers the view through
 * line(). Both sides share a one-row cache, which setRows() has to empty whenever row numbers or
 * contents change.
 */
#include "pending_operation_list_model.h"

#include <iterator>

PendingOperationListModel::PendingOperationListModel(QObject* parent)
    : QAbstractListModel(parent) {}

int PendingOperationListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count();
}

// The cache holds a single row: reading all nine roles of row 3 calls describe() once, and going
// on to row 4 calls it again. A row at or past count() makes at() throw, so data() checks its
// index first.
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
        // An empty part would otherwise leave two separators in a row.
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
    const int before = count();
    m_names = std::move(productNames);
    // After a synchronisation the outbox is usually the rows that stayed, in their order, with
    // new ones after them: remove and append so the view keeps its place. Anything else resets.
    QHash<QString, size_t> newPlace;
    for (size_t i = 0; i < rows.size(); ++i) {
        newPlace.insert(rows[i].operationId, i);
    }
    std::vector<bool> stays(m_rows.size());
    size_t kept = 0;
    bool inPlace = true;
    // Each row that stays must take the next place, counted from 0. Old A, B, C against new B, C,
    // D finds B at 0 and C at 1, so kept ends at 2. Against new C, B it finds B at 1 where 0 is
    // due, and the model resets.
    for (size_t i = 0; i < m_rows.size() && inPlace; ++i) {
        const auto place = newPlace.constFind(m_rows[i].operationId);
        stays[i] = place != newPlace.cend();
        if (stays[i]) {
            inPlace = *place == kept++;
        }
    }
    if (!inPlace) {
        beginResetModel();
        m_rows = std::move(rows);
        m_cachedRow = -1;
        endResetModel();
    } else {
        // Works from the end, so the indexes in `stays` below a removed run still match m_rows.
        // Neighbouring rows that go share one removal: with rows 1 and 2 of four gone, first is 1
        // and last is 2.
        for (int last = before - 1; last >= 0;) {
            if (stays[size_t(last)]) {
                --last;
                continue;
            }
            int first = last;
            while (first > 0 && !stays[size_t(first - 1)]) {
                --first;
            }
            beginRemoveRows({}, first, last);
            m_rows.erase(m_rows.begin() + first, m_rows.begin() + last + 1);
            m_cachedRow = -1; // rows moved up; a view may ask while they go
            endRemoveRows();
            last = first - 1;
        }
        // Attempts, errors and product names may have changed on the rows that stayed.
        for (size_t i = 0; i < kept; ++i) {
            m_rows[i] = std::move(rows[i]);
        }
        m_cachedRow = -1;
        if (kept > 0) {
            emit dataChanged(index(0), index(int(kept) - 1));
        }
        // The first `kept` entries have been moved out already; only those after them are
        // appended.
        if (rows.size() > kept) {
            beginInsertRows({}, int(kept), int(rows.size()) - 1);
            std::move(rows.begin() + qsizetype(kept), rows.end(), std::back_inserter(m_rows));
            endInsertRows();
        }
    }
    if (count() != before) {
        emit countChanged();
    }
}
