#pragma once

#include "pending_operation_lines.h"

#include <QAbstractListModel>
#include <QHash>
#include <qqmlintegration.h>
#include <vector>

// The operations waiting to sync, for a ListView. However long the outbox has grown, only the rows
// in sight are turned into their lines (when the view asks for them), and the view only makes
// delegates for those rows.
class PendingOperationListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the pending operations state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    enum Role {
        OperationIdRole = Qt::UserRole + 1,
        KindRole,
        IconRole,
        TimeRole,
        SummaryRole,
        AttemptsRole,
        ErrorRole,
        RefusedRole,
        // Everything the row shows, in one text for screen readers.
        AccessibleTextRole,
    };
    Q_ENUM(Role)

    explicit PendingOperationListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_rows.size()); }
    // The line of one row (0 <= row < count).
    PendingOperationLine line(int row) const;
    // Replaces the rows; `productNames` maps the adjusted products' ids to their names. When the
    // rows that stay keep their order and new ones come after them (a synchronisation's usual
    // outcome), rows are removed and appended in place; otherwise the model resets.
    void setRows(std::vector<OutboxRow> rows, QHash<QString, QString> productNames);

signals:
    void countChanged();

private:
    std::vector<OutboxRow> m_rows;
    QHash<QString, QString> m_names;
    // The view asks for every role of a row in turn: the last row's line is kept.
    mutable int m_cachedRow = -1;
    mutable PendingOperationLine m_cachedLine;
};
