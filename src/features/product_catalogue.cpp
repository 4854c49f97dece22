#include "product_catalogue.h"

#include <algorithm>

#ifdef __GLIBC__
#include <malloc.h>
#endif

namespace {

void releaseFreeMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

ProductCatalogue::ProductCatalogue(QObject* parent)
    : QObject(parent), m_reload([this] { return read(); }),
      m_rows(std::make_shared<const std::vector<ProductRow>>()) {}

void ProductCatalogue::follow(LocalDatabase* database) {
    if (m_database || !database) {
        return;
    }
    m_database = database;
    QPointer<LocalDatabase> followed = database;
    m_reload.setChangeCount([followed] { return followed ? followed->productChangeCount() : 0; });
    // The first pull, a sale, an adjustment, a product added: one read for every area.
    connect(database, &LocalDatabase::productsChanged, &m_reload, &CoalescedReload::request,
            Qt::QueuedConnection);
    m_reload.request();
}

int ProductCatalogue::indexOfId(const QString& id) const {
    if (!m_indexed) {
        m_indexById.clear();
        m_indexById.reserve(qsizetype(m_rows->size()));
        for (size_t row = 0; row < m_rows->size(); ++row) {
            m_indexById.insert((*m_rows)[row].id, int(row));
        }
        m_indexed = true;
    }
    return m_indexById.value(id, -1);
}

QCoro::Task<void> ProductCatalogue::readNow() {
    return m_reload.runNow();
}

QCoro::Task<void> ProductCatalogue::read() {
    QPointer<LocalDatabase> database = m_database;
    if (!database) {
        co_return;
    }
    QPointer<ProductCatalogue> self(this);
    const QString allProducts;
    std::vector<ProductRow> rows = co_await database->productRows(allProducts);
    if (self) {
        show(std::move(rows));
    }
}

QCoro::Task<void> ProductCatalogue::readBack(const QStringList& ids) {
    QPointer<LocalDatabase> database = m_database;
    if (!database) {
        co_return;
    }
    QPointer<ProductCatalogue> self(this);
    const QStringList wanted = ids;
    std::vector<ProductRow> stored = co_await database->productRowsWithIds(wanted);
    if (!self) {
        co_return;
    }
    // A new list, the listed one with these rows replaced: lists in use keep theirs until they
    // take this one. The rows' texts are shared, not copied.
    auto next = std::make_shared<std::vector<ProductRow>>(*m_rows);
    std::vector<int> replaced;
    for (ProductRow& row : stored) {
        const int at = indexOfId(row.id);
        if (at >= 0 && !((*next)[size_t(at)] == row)) {
            (*next)[size_t(at)] = std::move(row);
            replaced.push_back(at);
        }
    }
    if (!replaced.empty()) {
        std::sort(replaced.begin(), replaced.end());
        replaced.erase(std::unique(replaced.begin(), replaced.end()), replaced.end());
        m_rows = std::move(next);
        m_replaced = std::move(replaced);
        emit changed();
        m_replaced.reset();
    }
}

void ProductCatalogue::show(std::vector<ProductRow> rows) {
    // The list is kept until the next change, so without room for more rows: a read that finds
    // more rows than the read before reserved doubles its room, up to twice what it holds.
    rows.shrink_to_fit();
    m_rows = std::make_shared<const std::vector<ProductRow>>(std::move(rows));
    // The old index's keys share the old list's texts: let them go with it.
    m_indexById.clear();
    m_indexed = false;
    m_read = true;
    emit changed();
    // Every area has taken the new list, so the old one is gone: its tens of thousands of small
    // texts leave holes the allocator keeps for later; give the whole free pages back now.
    releaseFreeMemory();
}
