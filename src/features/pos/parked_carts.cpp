/*
 * Keeps the list of parked carts shown at the counter in step with the local database. Parking,
 * taking and discarding each go through the store and then reload the list from it, so the rows
 * shown come from what is stored and are not edited in place. The work runs in coroutines, which
 * check that this object still exists before they touch it again after a wait. Without a database
 * these operations do nothing.
 */
#include "parked_carts.h"

#include "core/number_text.h"
#include "services/fire_and_forget.h"
#include "services/local_database_sql.h"

#include <QUuid>
#include <chrono>

namespace {

// Turns the stored UTC stamp into the till's local time. The day is compared after the conversion,
// because a cart parked near midnight can fall on another date in UTC. A stamp that cannot be
// parsed gives an empty text.
QString parkedAtText(const QString& stamp, const QDate& today) {
    QDateTime utc = QDateTime::fromString(stamp, Qt::ISODateWithMs);
    if (!utc.isValid()) {
        return {};
    }
    const QDateTime local = utc.toLocalTime();
    return local.date() == today ? local.toString(QStringLiteral("HH:mm"))
                                 : local.toString(QStringLiteral("d MMM HH:mm"));
}

ParkedCartEntry entryFor(const ParkedCartRow& row, const QDate& today) {
    const parkedcart::Cart cart = parkedcart::fromJson(row.cart);
    double units = 0;
    for (const parkedcart::Line& line : cart.lines) {
        // Adds up quantities, not lines: lines of 2 and 3 units show as "5 items". Lines the codec
        // leaves out are not counted.
        units += line.quantity;
    }
    QString detail = numbertext::wholeNumberText(units) + QStringLiteral(" items");
    if (!row.userName.isEmpty()) {
        detail += QStringLiteral(" · by ") + row.userName;
    }
    return {row.id, row.name, detail, parkedAtText(row.parkedAt, today)};
}

} // namespace

ParkedCarts::ParkedCarts(QObject* parent) : QObject(parent) {
    connect(&m_entries, &GadgetListModel::countChanged, this, &ParkedCarts::countChanged);
}

void ParkedCarts::setDatabase(LocalDatabase* database) {
    // Setting the same database again does not trigger another reload.
    if (m_database != database) {
        m_database = database;
        fireAndForget(reload());
    }
}

QString ParkedCarts::defaultName(const QDateTime& localTime) {
    return QStringLiteral("Parked ") + localTime.toString(QStringLiteral("HH:mm"));
}

QString ParkedCarts::defaultNameNow() const {
    return defaultName(QDateTime::currentDateTime());
}

QCoro::Task<void> ParkedCarts::reload() {
    if (!m_database) {
        co_return;
    }
    QPointer<ParkedCarts> self(this);
    const std::vector<ParkedCartRow> rows = co_await parkedcartstore::list(*m_database);
    if (!self) {
        co_return;
    }
    // Read once, so all rows are compared with the same day even if midnight passes during the
    // loop.
    const QDate today = QDate::currentDate();
    QList<ParkedCartEntry> entries;
    for (const ParkedCartRow& row : rows) {
        entries.append(entryFor(row, today));
    }
    m_entries.setRows(entries);
}

QCoro::Task<void> ParkedCarts::park(const QString& name, const parkedcart::Cart& cart,
                                    const QString& userName) {
    if (!m_database) {
        co_return;
    }
    ParkedCartRow row;
    row.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // A name of blanks only counts as none and gets the default with the current time.
    row.name = name.trimmed().isEmpty() ? defaultNameNow() : name.trimmed();
    row.parkedAt =
        QString::fromStdString(localsql::formatTimestamp(std::chrono::system_clock::now()));
    row.userName = userName;
    row.cart = parkedcart::toJson(cart);
    QPointer<ParkedCarts> self(this);
    co_await parkedcartstore::park(*m_database, row);
    // The reload is awaited, so while this object lives, the caller resumes after the list has
    // been refreshed.
    if (self) {
        co_await reload();
    }
}

QCoro::Task<std::optional<TakenCart>> ParkedCarts::take(const QString& id) {
    if (!m_database) {
        co_return std::nullopt;
    }
    QPointer<ParkedCarts> self(this);
    const std::optional<ParkedCartRow> row = co_await parkedcartstore::take(*m_database, id);
    // Nothing came back for this id, so there is no cart to resume and the list is left as it is.
    if (!row) {
        co_return std::nullopt;
    }
    if (self) {
        // Not awaited: the caller gets the cart without waiting for the list.
        fireAndForget(reload());
    }
    // Uses only the local row, so the cart taken from the store still reaches the caller if this
    // object is gone.
    co_return TakenCart{row->name, parkedcart::fromJson(row->cart)};
}

QString ParkedCarts::idAt(int row) const {
    const QList<ParkedCartEntry> rows = m_entries.rows<ParkedCartEntry>();
    // A row outside the list, such as -1 for no selection, gives an empty id.
    return row >= 0 && row < rows.size() ? rows.at(row).id : QString();
}

void ParkedCarts::discard(const QString& id) {
    fireAndForget(discardAsync(id));
}

QCoro::Task<void> ParkedCarts::discardAsync(const QString& id) {
    if (!m_database) {
        co_return;
    }
    QPointer<ParkedCarts> self(this);
    co_await parkedcartstore::remove(*m_database, id);
    if (self) {
        co_await reload();
    }
}
