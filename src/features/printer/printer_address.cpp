/*
 * Holds the texts the settings page shows for each way of reaching a printer and checks the
 * address typed for it. The label functions share one table indexed by kind, while the check goes
 * case by case. It looks only at the text and, for PDF receipts, at the local folder; no printer
 * is contacted.
 */
#include "printer_address.h"

#include <QDir>
#include <QFileInfo>

namespace printeraddress {
namespace {

// The texts are read as Latin-1, so characters outside it would come out wrong.
struct KindText {
    const char* label;
    const char* addressLabel;
    const char* hint;
};
// By Kind.
constexpr KindText kinds[kindCount] = {
    {"No printer", "", ""},
    {"Network printer", "Printer address", "192.168.1.50 or 192.168.1.50:9100"},
    {"Serial port", "Serial port", "COM3 or /dev/ttyUSB0"},
    {"Device file", "Device file", "/dev/usb/lp0"},
    {"System printer", "Printer name", "Empty for the system's default printer"},
    {"PDF file", "Folder for PDF receipts", "Empty for your home folder"},
};

// The kind is the row number, so rows must keep the enumeration's order. Too few rows would still
// compile and leave null texts. The row count is taken from PdfFile, so a kind added after it has
// to change kindCount as well.
const KindText& textOf(Kind kind) {
    return kinds[int(kind)];
}

} // namespace

QString kindLabel(Kind kind) {
    return QLatin1String(textOf(kind).label);
}

QString addressLabel(Kind kind) {
    return QLatin1String(textOf(kind).addressLabel);
}

QString addressHint(Kind kind) {
    return QLatin1String(textOf(kind).hint);
}

// Surrounding spaces are ignored, so an address of spaces counts as empty: an error for a network
// or serial printer, accepted for the other kinds.
std::optional<QString> addressError(Kind kind, const QString& rawAddress) {
    const QString address = rawAddress.trimmed();
    switch (kind) {
    case Kind::Network:
        if (address.isEmpty()) {
            return QStringLiteral("Enter the printer's network address, for example 192.168.1.50.");
        }
        if (!ReceiptSettings::parseNetworkAddress(address)) {
            return QStringLiteral("Enter the address as a name or IP address, optionally followed "
                                  "by \":\" and a port from 1 to 65535.");
        }
        break;
    case Kind::Serial:
        if (address.isEmpty()) {
            return QStringLiteral("Enter the serial port, for example COM3 or /dev/ttyUSB0.");
        }
        break;
    case Kind::PdfFile:
        // Empty stands for the home folder and passes; a folder that is named must already exist.
        if (!address.isEmpty() && !QFileInfo(address).isDir()) {
            return QStringLiteral("There is no folder %1.").arg(QDir::toNativeSeparators(address));
        }
        break;
    // With every kind listed and no default, a compiler can warn when a new one is not handled.
    case Kind::None:
    case Kind::DeviceFile: // empty: the usual USB printer device
    case Kind::SystemPrinter:
        break;
    }
    return std::nullopt;
}

} // namespace printeraddress
