#pragma once

#include "services/receipts/receipt_settings.h"

#include <QString>
#include <optional>

// How the till reaches its receipt printer, and what its one address field holds for each way:
// the network printer's "host[:port]", a serial port's name, a device file's path, a system
// printer's name (empty for the system's default) or the folder PDF receipts are saved in.
namespace printeraddress {

// Listed on the settings page in the enumeration's order.
using Kind = ReceiptSettings::ConnectionKind;
inline constexpr int kindCount = int(Kind::PdfFile) + 1;

QString kindLabel(Kind kind);
// What the address field is called and an example of what it holds.
QString addressLabel(Kind kind);
QString addressHint(Kind kind);

// Why the address cannot reach a printer of this kind, in words for the shopkeeper; nothing when
// it can (as far as can be told without asking the printer).
std::optional<QString> addressError(Kind kind, const QString& address);

} // namespace printeraddress
