#include "printer_settings_state.h"

#include "receipt_image.h"
#include "sample_receipt.h"
#include "services/receipt_printer/device_file_printer_connection.h"
#include "services/receipt_printer/driver_printer_connection.h"
#include "services/receipt_printer/serial_printer_connection.h"
#include "services/receipt_printer/tcp_printer_connection.h"

#include <QDir>

namespace {

using Kind = printeraddress::Kind;
using Paper = PrinterSettingsState::Paper;

constexpr const char* testPageJob = "test-page";

struct PaperText {
    const char* label;   // in the paper list
    const char* caption; // under the preview and on the test page
};
// By Paper.
constexpr PaperText paperTexts[] = {
    {"58 mm", "58 mm paper, 32 characters"},
    {"80 mm, 42 columns", "80 mm paper, 42 characters"},
    {"80 mm, 48 columns", "80 mm paper, 48 characters"},
};

bool isRaw(Kind kind) {
    return kind == Kind::Network || kind == Kind::Serial || kind == Kind::DeviceFile;
}

QString pdfFolder(const QString& address) {
    const QString folder = address.trimmed();
    return folder.isEmpty() ? QDir::homePath() : folder;
}

QString pdfPath(const QString& address, const QString& jobName) {
    return QDir(pdfFolder(address))
        .filePath(QStringLiteral("receipt-") + jobName + QStringLiteral(".pdf"));
}

std::unique_ptr<PrinterConnection> connectionFor(const PrinterSettingsState::Fields& fields,
                                                 const QString& jobName) {
    const QString address = fields.address.trimmed();
    switch (fields.kind) {
    case Kind::Network: {
        const auto parsed = printeraddress::parseNetworkAddress(address);
        if (!parsed) {
            return nullptr;
        }
        TcpPrinterConnection::Settings settings;
        settings.host = parsed->host;
        settings.port = parsed->port;
        return std::make_unique<TcpPrinterConnection>(settings);
    }
    case Kind::Serial:
        return std::make_unique<SerialPrinterConnection>(
            SerialPrinterConnection::Settings{address});
    case Kind::DeviceFile: {
        DeviceFilePrinterConnection::Settings settings;
        if (!address.isEmpty()) {
            settings.path = address;
        }
        return std::make_unique<DeviceFilePrinterConnection>(settings);
    }
    case Kind::SystemPrinter:
        return std::make_unique<DriverPrinterConnection>(
            DriverPrinterConnection::Settings{address, {}});
    case Kind::PdfFile:
        return std::make_unique<DriverPrinterConnection>(
            DriverPrinterConnection::Settings{{}, pdfPath(address, jobName)});
    case Kind::None:
        break;
    }
    return nullptr;
}

} // namespace

PrinterSettingsState::PrinterSettingsState(QObject* parent)
    : QObject(parent), m_preview(new ReceiptPicture(this)), m_makeConnection(connectionFor) {
    redrawPreview();
}

PrinterProfile PrinterSettingsState::profileFor(Paper paper) {
    switch (paper) {
    case Paper::Paper58mm:
        return PrinterProfile::paper58mm();
    case Paper::Paper80mmWideFont:
        return PrinterProfile::paper80mmWideFont();
    case Paper::Paper80mm:
        break;
    }
    return PrinterProfile::paper80mm();
}

void PrinterSettingsState::setFields(const Fields& fields) {
    m_fields = fields;
    m_showAddressError = false;
    emit fieldsChanged();
    redrawPreview();
}

QStringList PrinterSettingsState::connectionKinds() const {
    QStringList labels;
    for (int kind = 0; kind < printeraddress::kindCount; ++kind) {
        labels << printeraddress::kindLabel(Kind(kind));
    }
    return labels;
}

template <typename T> void PrinterSettingsState::change(T& field, const T& value, bool redraw) {
    if (field == value) {
        return;
    }
    field = value;
    emit fieldsChanged();
    if (redraw) {
        redrawPreview();
    }
}

void PrinterSettingsState::setConnectionKind(int kind) {
    if (kind >= 0 && kind < printeraddress::kindCount) {
        change(m_fields.kind, Kind(kind), false);
    }
}

void PrinterSettingsState::setAddress(const QString& address) {
    change(m_fields.address, address, false);
}

QString PrinterSettingsState::addressError() const {
    if (!m_showAddressError) {
        return {};
    }
    return printeraddress::addressError(m_fields.kind, m_fields.address).value_or(QString());
}

QStringList PrinterSettingsState::papers() const {
    QStringList labels;
    for (const PaperText& paper : paperTexts) {
        labels << QLatin1String(paper.label);
    }
    return labels;
}

void PrinterSettingsState::setPaper(int paper) {
    if (paper >= 0 && paper < int(std::size(paperTexts))) {
        change(m_fields.paper, Paper(paper), true);
    }
}

void PrinterSettingsState::setShopName(const QString& name) {
    change(m_fields.shopName, name, true);
}

void PrinterSettingsState::setShopAddress(const QString& address) {
    change(m_fields.shopAddress, address, true);
}

void PrinterSettingsState::setFooter(const QString& footer) {
    change(m_fields.footer, footer, true);
}

void PrinterSettingsState::setPrintAutomatically(bool on) {
    change(m_fields.printAutomatically, on, false);
}

void PrinterSettingsState::setOpenDrawer(bool on) {
    change(m_fields.openDrawer, on, false);
}

bool PrinterSettingsState::canOpenDrawer() const {
    return isRaw(m_fields.kind);
}

QString PrinterSettingsState::previewCaption() const {
    return QLatin1String(paperTexts[int(m_fields.paper)].caption);
}

void PrinterSettingsState::redrawPreview() {
    const ReceiptShopLines shop{m_fields.shopName, m_fields.shopAddress, m_fields.footer};
    const PrinterProfile profile = profileFor(m_fields.paper);
    m_preview->set(receiptImage(sampleReceipt(shop), profile), profile.columns);
    emit previewChanged();
}

bool PrinterSettingsState::save() {
    if (printeraddress::addressError(m_fields.kind, m_fields.address)) {
        m_showAddressError = true;
        emit fieldsChanged();
        return false;
    }
    emit saved(m_fields);
    return true;
}

void PrinterSettingsState::printTestPage() {
    if (m_testPageBusy) {
        return;
    }
    auto setOutcome = [this](bool busy, const QString& message, bool printed) {
        m_testPageBusy = busy;
        m_testPageMessage = message;
        m_testPagePrinted = printed;
        emit testPageChanged();
    };
    if (!hasPrinter()) {
        setOutcome(false, QStringLiteral("Choose how the printer is connected first."), false);
        emit testPageFinished();
        return;
    }
    if (const auto error = printeraddress::addressError(m_fields.kind, m_fields.address)) {
        m_showAddressError = true;
        emit fieldsChanged();
        setOutcome(false, *error, false);
        emit testPageFinished();
        return;
    }
    const PrinterProfile profile = profileFor(m_fields.paper);
    const ReceiptShopLines shop{m_fields.shopName, m_fields.shopAddress, m_fields.footer};
    const receipt::Document page = testPage(shop, profile.columns, previewCaption());
    std::shared_ptr<PrinterConnection> connection =
        m_makeConnection(m_fields, QLatin1String(testPageJob));
    if (!connection) {
        setOutcome(false, QStringLiteral("This printer cannot be reached."), false);
        emit testPageFinished();
        return;
    }
    setOutcome(true, QStringLiteral("Printing the test page…"), false);
    const QString pdfFile = m_fields.kind == Kind::PdfFile
                                ? pdfPath(m_fields.address, QLatin1String(testPageJob))
                                : QString();
    // The connection lives until its job has ended.
    connection->print(page, profile).then(this, [this, connection, pdfFile](PrintOutcome outcome) {
        finishTestPage(outcome, pdfFile);
    });
}

void PrinterSettingsState::finishTestPage(const PrintOutcome& outcome, const QString& pdfFile) {
    m_testPageBusy = false;
    m_testPagePrinted = outcome.printed;
    if (!outcome.printed) {
        m_testPageMessage = QStringLiteral("The test page was not printed. ") + outcome.error;
    } else if (!pdfFile.isEmpty()) {
        m_testPageMessage =
            QStringLiteral("The test page was saved as %1.").arg(QDir::toNativeSeparators(pdfFile));
    } else {
        m_testPageMessage = QStringLiteral("The test page was printed.");
    }
    for (const QString& warning : outcome.warnings) {
        m_testPageMessage += u' ' + warning;
    }
    emit testPageChanged();
    emit testPageFinished();
}
