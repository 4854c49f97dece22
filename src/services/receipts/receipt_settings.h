#pragma once

#include "services/platform/preferences.h"
#include "services/receipt_printer/printer_connection.h"
#include "services/receipt_printer/printer_profile.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <chrono>
#include <memory>
#include <optional>
#include <qqmlintegration.h>

// The till's printer and what its receipts say, kept in the user's preferences: how the printer is
// reached and where, its paper, the shop's lines, and whether a sale prints and opens the drawer
// by itself. Every change is stored at once and announced through `changed`.
class ReceiptSettings : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the shell")
    Q_PROPERTY(
        ConnectionKind connectionKind READ connectionKind WRITE setConnectionKind NOTIFY changed)
    // host[:port] (9100 when left out) / serial port name / device path / printer name (empty for
    // the system's default) / PDF folder, by the connection kind.
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY changed)
    Q_PROPERTY(Paper paper READ paper WRITE setPaper NOTIFY changed)
    Q_PROPERTY(int columns READ columns NOTIFY changed)
    Q_PROPERTY(QString shopName READ shopName WRITE setShopName NOTIFY changed)
    // One line of the shop's address per line of text; blank lines are left out on paper.
    Q_PROPERTY(QString shopAddress READ shopAddress WRITE setShopAddress NOTIFY changed)
    Q_PROPERTY(QString footer READ footer WRITE setFooter NOTIFY changed)
    Q_PROPERTY(
        bool printAutomatically READ printAutomatically WRITE setPrintAutomatically NOTIFY changed)
    // On by default once a printer is set; only printers fed raw bytes can open a drawer.
    Q_PROPERTY(bool openDrawerAfterCashSale READ openDrawerAfterCashSale WRITE
                   setOpenDrawerAfterCashSale NOTIFY changed)
    // The largest discount a cashier may give without an administrator's approval, as a
    // percentage of the sale before discounts (0 to 100; 10 unless set). Kept here with the
    // till's other settings; only an administrator changes it.
    Q_PROPERTY(double discountLimitPercent READ discountLimitPercent WRITE setDiscountLimitPercent
                   NOTIFY changed)
    Q_PROPERTY(bool hasPrinter READ hasPrinter NOTIFY changed)
    Q_PROPERTY(bool canOpenDrawer READ canOpenDrawer NOTIFY changed)

public:
    enum class ConnectionKind { None, Network, Serial, DeviceFile, SystemPrinter, PdfFile };
    Q_ENUM(ConnectionKind)
    // The library's paper presets: 58 mm (32 columns), 80 mm with a wide font (42), 80 mm (48).
    enum class Paper { Paper58mm, Paper80mmWideFont, Paper80mm };
    Q_ENUM(Paper)

    static constexpr quint16 defaultNetworkPort = 9100;

    explicit ReceiptSettings(QObject* parent = nullptr);
    explicit ReceiptSettings(Preferences* preferences, QObject* parent = nullptr);

    // Reads every setting from `preferences` (the defaults without one).
    void setPreferences(Preferences* preferences);

    ConnectionKind connectionKind() const { return m_kind; }
    void setConnectionKind(ConnectionKind kind);
    QString address() const { return m_address; }
    void setAddress(const QString& address);
    Paper paper() const { return m_paper; }
    void setPaper(Paper paper);
    int columns() const { return profile().columns; }
    QString shopName() const { return m_shopName; }
    void setShopName(const QString& name);
    QString shopAddress() const { return m_shopAddress; }
    void setShopAddress(const QString& address);
    QStringList shopAddressLines() const { return nonBlankLines(m_shopAddress); }
    QString footer() const { return m_footer; }
    void setFooter(const QString& footer);
    QStringList footerLines() const { return nonBlankLines(m_footer); }
    bool printAutomatically() const { return m_printAutomatically; }
    void setPrintAutomatically(bool on);
    static constexpr double defaultDiscountLimitPercent = 10;
    double discountLimitPercent() const { return m_discountLimitPercent; }
    // Kept between 0 and 100.
    void setDiscountLimitPercent(double percent);
    bool openDrawerAfterCashSale() const;
    void setOpenDrawerAfterCashSale(bool on);

    bool hasPrinter() const { return m_kind != ConnectionKind::None; }
    // Whether the connection carries raw printer bytes, the only way to pulse a drawer.
    bool canOpenDrawer() const { return isRaw(m_kind); }

    PrinterProfile profile() const;
    // How long a raw connection waits to connect and for each exchange (not stored; the library's
    // defaults of 5 and 10 seconds unless set).
    void setTimeouts(std::chrono::milliseconds connect, std::chrono::milliseconds io) {
        m_connectTimeout = connect;
        m_ioTimeout = io;
    }
    // The connection for the current settings, or none without a printer. `jobName` names the
    // file in PDF mode (only letters, digits, "-" and "_" of it are used).
    std::unique_ptr<PrinterConnection> makeConnection(const QString& jobName = {}) const;
    // The same for a connection that takes raw bytes (a drawer pulse alone); none otherwise.
    std::unique_ptr<RawPrinterConnection> makeRawConnection() const;

    // "host", "host:port", "[v6]:port"; the port 9100 when left out. None when malformed.
    struct NetworkAddress {
        QString host;
        quint16 port = defaultNetworkPort;
    };
    static std::optional<NetworkAddress> parseNetworkAddress(const QString& text);
    // The file a receipt goes to in PDF mode: `folder`/receipt-<safe job name>.pdf.
    static QString pdfFilePath(const QString& folder, const QString& jobName);

signals:
    void changed();

private:
    static bool isRaw(ConnectionKind kind);
    static QStringList nonBlankLines(const QString& text);
    void load();
    void store(const char* key, const QString& value);

    QPointer<Preferences> m_preferences;
    ConnectionKind m_kind = ConnectionKind::None;
    QString m_address;
    Paper m_paper = Paper::Paper80mm;
    QString m_shopName;
    QString m_shopAddress;
    QString m_footer;
    bool m_printAutomatically = true;
    std::optional<bool> m_openDrawer; // unset: follows whether a printer is set
    double m_discountLimitPercent = defaultDiscountLimitPercent;
    std::chrono::milliseconds m_connectTimeout{5000};
    std::chrono::milliseconds m_ioTimeout{10000};
};
