#pragma once

#include <QString>
#include <optional>

// How the till reaches its receipt printer, and what its one address field holds for each way:
// the network printer's "host[:port]", a serial port's name, a device file's path, a system
// printer's name (empty for the system's default) or the folder PDF receipts are saved in.
namespace printeraddress {

// In the order the settings page lists them.
enum class Kind { None, Network, Serial, DeviceFile, SystemPrinter, PdfFile };
inline constexpr int kindCount = 6;

QString kindLabel(Kind kind);
// What the address field is called and an example of what it holds.
QString addressLabel(Kind kind);
QString addressHint(Kind kind);

// Why the address cannot reach a printer of this kind, in words for the shopkeeper; nothing when
// it can (as far as can be told without asking the printer).
std::optional<QString> addressError(Kind kind, const QString& address);

// "host", "host:port" or "[v6]:port", the port 9100 when left out; nothing when malformed or the
// port is outside 1–65535.
struct NetworkAddress {
    QString host;
    quint16 port = 9100;
};
std::optional<NetworkAddress> parseNetworkAddress(const QString& text);

} // namespace printeraddress
