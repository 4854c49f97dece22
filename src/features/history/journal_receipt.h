#pragma once

#include "services/journal/sale_journal_sql.h"
#include "services/receipts/receipt_content.h"

// The receipt of a journal entry as it printed: a sale with its lines, tender and change, or a
// return with its lines and refund as negative amounts. The shop's lines are the printer's to add.
namespace journalreceipt {

receipts::SaleReceipt receiptOf(const salejournal::Entry& entry);

// "cash" -> "Cash", "mobile_money" -> "Mobile money", "split" -> "Split".
QString tenderName(const QString& method);

} // namespace journalreceipt
