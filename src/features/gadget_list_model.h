#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariant>
#include <qqmlintegration.h>

// A list model over rows of one Q_GADGET type: one role per property of the gadget, named like it,
// so a delegate declares `required property string name` for a gadget's `name`. `setRows` updates
// in place: rows that differ signal dataChanged, rows beyond the old end are inserted and rows
// beyond the new end removed, so a view keeps its delegates and scroll position across a reload.
class GadgetListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by a screen's state")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    // `rowType` is the gadget's staticMetaObject; every row set later must be of that type.
    explicit GadgetListModel(const QMetaObject& rowType, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(m_rows.size()); }

    template <typename Gadget> void setRows(const QList<Gadget>& rows) {
        Q_ASSERT(&Gadget::staticMetaObject == m_rowType);
        QVariantList values;
        values.reserve(rows.size());
        for (const Gadget& row : rows) {
            values.append(QVariant::fromValue(row));
        }
        setValues(std::move(values));
    }
    template <typename Gadget> QList<Gadget> rows() const {
        Q_ASSERT(&Gadget::staticMetaObject == m_rowType);
        QList<Gadget> list;
        list.reserve(m_rows.size());
        for (const QVariant& value : m_rows) {
            list.append(value.value<Gadget>());
        }
        return list;
    }

signals:
    void countChanged();

private:
    void setValues(QVariantList rows);

    const QMetaObject* m_rowType;
    QVariantList m_rows;
};
