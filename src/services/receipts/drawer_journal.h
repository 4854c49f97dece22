#pragma once

#include "services/local_database.h"

#include <QString>
#include <chrono>
#include <qcoro/qcorotask.h>

// The local record of every time the cash drawer was opened without a sale: who and when.
namespace drawerjournal {

inline constexpr const char* noSaleReason = "no sale";

// Adds one opening to the journal (time stored in UTC, like the outbox's stamps).
QCoro::Task<void> recordOpening(LocalDatabase& database, const QString& userName,
                                std::chrono::system_clock::time_point openedAt,
                                const QString& reason = QString::fromLatin1(noSaleReason));

} // namespace drawerjournal
