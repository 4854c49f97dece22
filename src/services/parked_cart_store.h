#pragma once

#include "services/local_database.h"
#include "services/parked_cart_row.h"

#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

// The carts parked at the counter, kept in the local database beside its tables: they outlive a
// restart and a sign-out (they belong to the till, not to a user). Parking writes nothing else:
// stock and outbox stay as they are until a resumed cart is sold.
namespace parkedcartstore {

// Every parked cart, the longest parked first.
QCoro::Task<std::vector<ParkedCartRow>> list(LocalDatabase& database);
// Puts a cart aside (a plain INSERT: a known id fails).
QCoro::Task<void> park(LocalDatabase& database, const ParkedCartRow& parked);
// Reads one parked cart and removes it in one transaction, so a cart is resumed once however
// often it is asked for; nothing when it is no longer parked.
QCoro::Task<std::optional<ParkedCartRow>> take(LocalDatabase& database, const QString& id);
QCoro::Task<void> remove(LocalDatabase& database, const QString& id);

} // namespace parkedcartstore
