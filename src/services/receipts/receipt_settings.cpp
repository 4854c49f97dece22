/*
 * Keeps the receipt settings as members, mirrors them to the preferences as text, and builds the
 * printer connection they describe. load() reads all the values at once and replaces missing or
 * unknown ones with defaults. A setter changes its member first and then calls store(), which
 * writes the text and emits changed(). makeConnection() picks the connection for the chosen kind,
 * leaving the raw kinds to makeRawConnection().
 */
#include "receipt_settings.h"

#include "services/receipt_printer/device_file_printer_connection.h"
#include "services/receipt_printer/driver_printer_connection.h"
#include "services/receipt_printer/serial_printer_connection.h"
#include "services/receipt_printer/tcp_printer_connection.h"

#include <QDateTime>
#include <QDir>
#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <utility>

namespace {

// Preference keys and the stored names of the choices (text, so the file reads plainly).
constexpr const char* kindKey = "receipt/connection";
// The meaning of the address depends on the connection kind: a host with an optional port, a
// serial port, a device path, a printer name or a folder for PDF files.
constexpr const char* addressKey = "receipt/address";
constexpr const char* paperKey = "receipt/paper";
constexpr const char* shopNameKey = "receipt/shop_name";
constexpr const char* shopAddressKey = "receipt/shop_address";
constexpr const char* footerKey = "receipt/footer";
constexpr const char* printAutomaticallyKey = "receipt/print_automatically";
constexpr const char* openDrawerKey = "receipt/open_drawer";
constexpr const char* discountLimitKey = "till/discount_limit_percent";

using Kind = ReceiptSettings::ConnectionKind;
using Paper = ReceiptSettings::Paper;

// These names are what the preferences hold, so a renamed entry would no longer match a stored
// value and load() would fall back to None.
constexpr std::array<std::pair<Kind, const char*>, 6> kindNames = {{
    {Kind::None, "none"},
    {Kind::Network, "network"},
    {Kind::Serial, "serial"},
    {Kind::DeviceFile, "device"},
    {Kind::SystemPrinter, "system"},
    {Kind::PdfFile, "pdf"},
}};

constexpr std::array<std::pair<Paper, const char*>, 3> paperNames = {{
    {Paper::Paper58mm, "58mm"},
    {Paper::Paper80mmWideFont, "80mm-42"},
    {Paper::Paper80mm, "80mm"},
}};

template <typename Value, std::size_t size>
const char* nameOf(const std::array<std::pair<Value, const char*>, size>& names, Value value) {
    for (const auto& [known, name] : names) {
        if (known == value) {
            return name;
        }
    }
    // Reached only for a value missing from the table, which then gets the first entry's name.
    return names.front().second;
}

// The reverse of nameOf(). Nothing stored and a name not in the table both give the fallback.
template <typename Value, std::size_t size>
Value valueOf(const std::array<std::pair<Value, const char*>, size>& names,
              const std::optional<QString>& stored, Value fallback) {
    for (const auto& [value, name] : names) {
        if (stored && *stored == QLatin1String(name)) {
            return value;
        }
    }
    return fallback;
}

QString flagText(bool on) {
    return on ? QStringLiteral("on") : QStringLiteral("off");
}

// Nothing stored, or any text but "on" and "off", gives no value, which lets load() choose a
// default for one flag and keep the other undecided.
std::optional<bool> flagOf(const std::optional<QString>& stored) {
    if (stored == QStringLiteral("on")) {
        return true;
    }
    if (stored == QStringLiteral("off")) {
        return false;
    }
    return std::nullopt;
}

} // namespace

ReceiptSettings::ReceiptSettings(QObject* parent) : QObject(parent) {}

ReceiptSettings::ReceiptSettings(Preferences* preferences, QObject* parent) : QObject(parent) {
    setPreferences(preferences);
}

// Also accepts null, which puts the defaults in place. Listeners get one changed() for the whole
// load, as load() sets the members without the setters.
void ReceiptSettings::setPreferences(Preferences* preferences) {
    m_preferences = preferences;
    load();
    emit changed();
}

void ReceiptSettings::load() {
    const auto text = [this](const char* key) {
        return m_preferences ? m_preferences->text(QLatin1String(key)) : std::nullopt;
    };
    m_kind = valueOf(kindNames, text(kindKey), Kind::None);
    m_address = text(addressKey).value_or(QString());
    m_paper = valueOf(paperNames, text(paperKey), Paper::Paper80mm);
    m_shopName = text(shopNameKey).value_or(QString());
    m_shopAddress = text(shopAddressKey).value_or(QString());
    m_footer = text(footerKey).value_or(QString());
    m_printAutomatically = flagOf(text(printAutomaticallyKey)).value_or(true);
    m_openDrawer = flagOf(text(openDrawerKey));
    const std::optional<QString> limit = text(discountLimitKey);
    // Stays false when nothing is stored or the text is not a number, and the default limit is
    // used then. A stored "150" is read and becomes 100.
    bool read = false;
    const double percent = limit ? limit->toDouble(&read) : 0;
    m_discountLimitPercent = read ? std::clamp(percent, 0.0, 100.0) : defaultDiscountLimitPercent;
}

// Without preferences the new value lives only in the member. Setters assign the member before
// calling this, so that listeners to changed() read the new value.
void ReceiptSettings::store(const char* key, const QString& value) {
    if (m_preferences) {
        m_preferences->setText(QLatin1String(key), value);
    }
    emit changed();
}

void ReceiptSettings::setConnectionKind(ConnectionKind kind) {
    // An unchanged value is neither written nor announced, which also stops a control that sets
    // the value again on changed() from looping. The other setters do the same.
    if (kind != m_kind) {
        m_kind = kind;
        store(kindKey, QLatin1String(nameOf(kindNames, kind)));
    }
}

void ReceiptSettings::setAddress(const QString& address) {
    if (address != m_address) {
        m_address = address;
        store(addressKey, address);
    }
}

void ReceiptSettings::setPaper(Paper paper) {
    if (paper != m_paper) {
        m_paper = paper;
        store(paperKey, QLatin1String(nameOf(paperNames, paper)));
    }
}

void ReceiptSettings::setShopName(const QString& name) {
    if (name != m_shopName) {
        m_shopName = name;
        store(shopNameKey, name);
    }
}

void ReceiptSettings::setShopAddress(const QString& address) {
    if (address != m_shopAddress) {
        m_shopAddress = address;
        store(shopAddressKey, address);
    }
}

void ReceiptSettings::setFooter(const QString& footer) {
    if (footer != m_footer) {
        m_footer = footer;
        store(footerKey, footer);
    }
}

void ReceiptSettings::setPrintAutomatically(bool on) {
    if (on != m_printAutomatically) {
        m_printAutomatically = on;
        store(printAutomaticallyKey, flagText(on));
    }
}

void ReceiptSettings::setDiscountLimitPercent(double percent) {
    // Clamped before the comparison, so setting 120 when the limit is already 100 changes nothing.
    const double kept = std::clamp(percent, 0.0, 100.0);
    if (kept != m_discountLimitPercent) {
        m_discountLimitPercent = kept;
        store(discountLimitKey, QString::number(kept));
    }
}

bool ReceiptSettings::openDrawerAfterCashSale() const {
    // Until someone has chosen, the answer follows whether there is a printer.
    return m_openDrawer.value_or(hasPrinter());
}

void ReceiptSettings::setOpenDrawerAfterCashSale(bool on) {
    // An undecided value differs from both true and false, so the first choice is stored even if
    // it matches the current default.
    if (m_openDrawer != on) {
        m_openDrawer = on;
        store(openDrawerKey, flagText(on));
    }
}

PrinterProfile ReceiptSettings::profile() const {
    switch (m_paper) {
    case Paper::Paper58mm:
        return PrinterProfile::paper58mm();
    case Paper::Paper80mmWideFont:
        return PrinterProfile::paper80mmWideFont();
    case Paper::Paper80mm:
        break;
    }
    // Paper80mm leaves the switch by its break and gets this profile, which is also the default
    // paper in load().
    return PrinterProfile::paper80mm();
}

// Must name the same kinds that makeRawConnection() builds, because makeConnection() relies on
// this test to send them there.
bool ReceiptSettings::isRaw(ConnectionKind kind) {
    return kind == Kind::Network || kind == Kind::Serial || kind == Kind::DeviceFile;
}

QStringList ReceiptSettings::nonBlankLines(const QString& text) {
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        // Trimming also removes the carriage return of Windows line ends: "A\r\n\n B" gives "A"
        // and "B".
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty()) {
            lines << trimmed;
        }
    }
    return lines;
}

std::optional<ReceiptSettings::NetworkAddress>
ReceiptSettings::parseNetworkAddress(const QString& text) {
    // Group 1 is a host in brackets, group 2 a host without colons, group 3 the port. "[::1]:9100"
    // gives "::1" and 9100, while "::1" without brackets does not match, since its colons could
    // not be told from the one before a port.
    static const QRegularExpression form(
        QStringLiteral(R"(^\s*(?:\[([0-9A-Fa-f:.]+)\]|([^\s:\[\]]+))(?::(\d{1,5}))?\s*$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    NetworkAddress address;
    address.host = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
    if (match.hasCaptured(3) && !match.captured(3).isEmpty()) {
        const int port = match.captured(3).toInt();
        // Five digits can go up to 99999, so "70000" matches the pattern and is turned down here.
        // Past this check the value fits in quint16.
        if (port < 1 || port > 65535) {
            return std::nullopt;
        }
        address.port = quint16(port);
    }
    return address;
}

QString ReceiptSettings::pdfFilePath(const QString& folder, const QString& jobName) {
    // The name comes from data (a receipt number): nothing in it may leave the folder.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9_-]"));
    // Other characters are removed, not replaced: "../A 12" becomes "A12". Dots and slashes both
    // go, so no path can form.
    QString safe = QString(jobName).remove(unsafe);
    if (safe.isEmpty()) {
        // A name with no usable character gets the current time to the millisecond instead.
        safe = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz"));
    }
    return QDir(folder).filePath(QStringLiteral("receipt-") + safe + QStringLiteral(".pdf"));
}

std::unique_ptr<RawPrinterConnection> ReceiptSettings::makeRawConnection() const {
    switch (m_kind) {
    case Kind::Network: {
        const std::optional<NetworkAddress> address = parseNetworkAddress(m_address);
        TcpPrinterConnection::Settings settings;
        // A malformed address reaches no printer; the connection says so when it fails.
        settings.host = address ? address->host : m_address.trimmed();
        settings.port = address ? address->port : defaultNetworkPort;
        settings.connectTimeout = m_connectTimeout;
        settings.ioTimeout = m_ioTimeout;
        return std::make_unique<TcpPrinterConnection>(settings);
    }
    case Kind::Serial: {
        // Only the port name and the timeout come from the settings; speed and flow control keep
        // the connection's defaults of 9600 baud and hardware control.
        SerialPrinterConnection::Settings settings;
        settings.portName = m_address.trimmed();
        settings.ioTimeout = m_ioTimeout;
        return std::make_unique<SerialPrinterConnection>(settings);
    }
    case Kind::DeviceFile: {
        DeviceFilePrinterConnection::Settings settings;
        settings.ioTimeout = m_ioTimeout;
        // With a blank address the path keeps the default of the connection's own settings.
        if (!m_address.trimmed().isEmpty()) {
            settings.path = m_address.trimmed();
        }
        return std::make_unique<DeviceFilePrinterConnection>(settings);
    }
    case Kind::None:
    case Kind::SystemPrinter:
    case Kind::PdfFile:
        break;
    }
    return nullptr;
}

// Returns null for the kind None, so callers have to check. The job name is used only to name a
// PDF file.
std::unique_ptr<PrinterConnection> ReceiptSettings::makeConnection(const QString& jobName) const {
    if (isRaw(m_kind)) {
        return makeRawConnection();
    }
    if (m_kind == Kind::SystemPrinter) {
        // The fields are filled by position: the printer name goes first and the PDF path second,
        // and each kind sets one and leaves the other empty.
        return std::make_unique<DriverPrinterConnection>(
            DriverPrinterConnection::Settings{m_address.trimmed(), {}});
    }
    if (m_kind == Kind::PdfFile) {
        // A blank address means the home folder.
        const QString folder =
            m_address.trimmed().isEmpty() ? QDir::homePath() : m_address.trimmed();
        return std::make_unique<DriverPrinterConnection>(
            DriverPrinterConnection::Settings{{}, pdfFilePath(folder, jobName)});
    }
    return nullptr;
}
