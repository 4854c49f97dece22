#pragma once

#include "coalesced_reload.h"
#include "services/local_database.h"
#include "services/product_row.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>
#include <vector>

// The one copy of the active products (typed rows, in name order) that every area of the shell
// lists from: read once after each announced change and handed to every area, instead of each
// area reading and holding its own. A read replaces the whole list with a new one (`Rows`, read
// only, shared); the lists of the areas keep the list they show and indexes into it, so a list
// in use never changes under them, and an old list goes when the last area lets go of it.
//
// The shell owns one and hands it to its areas; an area handed none makes its own (tests).
class ProductCatalogue : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the shell")
public:
    using Rows = std::shared_ptr<const std::vector<ProductRow>>;

    explicit ProductCatalogue(QObject* parent = nullptr);

    // Follows this database's change announcements from now on and reads it once; only the
    // first database given counts.
    void follow(LocalDatabase* database);

    // The list as last read (empty before the first read); never null.
    const Rows& rows() const { return m_rows; }
    // Whether a read has been applied.
    bool isRead() const { return m_read; }
    // The place of the product with this id in rows(), or -1.
    int indexOfId(const QString& id) const;
    // While changed() is emitted for a read-back: the places whose rows were replaced (ascending),
    // every other row being the same; null for a whole read.
    const std::vector<int>* replacedPlaces() const { return m_replaced ? &*m_replaced : nullptr; }

    // Reads now, after the read under way, and waits for it: for an area that must show its own
    // write at once. Nothing more when a read that started after the latest change has ended.
    QCoro::Task<void> readNow();
    // Reads these products back and puts them in place of their listed rows, without reading
    // the whole list (a checkout's sold rows): every area shows the lowered stock at once.
    QCoro::Task<void> readBack(const QStringList& ids);

signals:
    // A new list is in rows() (after every read, also when nothing changed): areas show it.
    void changed();

private:
    QCoro::Task<void> read();
    void show(std::vector<ProductRow> rows);

    QPointer<LocalDatabase> m_database;
    CoalescedReload m_reload;
    Rows m_rows;
    bool m_read = false;
    std::optional<std::vector<int>> m_replaced;
    mutable QHash<QString, int> m_indexById;
    mutable bool m_indexed = false;
};
