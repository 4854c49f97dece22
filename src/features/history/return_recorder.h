#pragma once

#include "return_arithmetic.h"
#include "services/journal/sale_journal.h"
#include "services/local_database.h"

#include <QPointer>
#include <QString>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

// Takes items back against a sale of the journal: checks the quantities against what this till
// has already taken back, reserves the return's receipt number, and stores the return (operation,
// stock, journal) in one transaction.
namespace salereturn {

// A sale of the journal as the return arithmetic reads it.
Sale saleOf(const salejournal::Entry& entry);

struct Recorded {
    QString returnId;
    QString receiptNumber;
    Refund refund;
    std::vector<Tender> tenders;
};

struct ReturnOrder {
    QString saleId;
    std::vector<double> quantities; // per line of the sale
    QString reason;
    bool toOriginalTenders = true;
    QString cashier;
};

// Nothing when the sale is not in the journal or the quantities do not fit what is left (nothing
// is written then); a failing write is thrown as DatabaseError.
QCoro::Task<std::optional<Recorded>> recordReturn(LocalDatabase* db, const ReturnOrder& order,
                                                  std::chrono::system_clock::time_point now);

} // namespace salereturn
