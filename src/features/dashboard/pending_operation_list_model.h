#pragma once

#include "pending_operation_lines.h"

#include <QAbstractListModel>
#include <qqmlintegration.h>
#include <vector>

// The lines of the operations waiting to sync, for a ListView: however long the outbox has grown,
// the view only makes delegates for the rows in sight.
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

    int count() const { return static_cast<int>(m_lines.size()); }
    const std::vector<PendingOperationLine>& lines() const { return m_lines; }
    // Replaces the lines; nothing changes (and nothing is signalled) when they are the same.
    void setLines(std::vector<PendingOperationLine> lines);

signals:
    void countChanged();

private:
    std::vector<PendingOperationLine> m_lines;
};
