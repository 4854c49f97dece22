#pragma once

#include "services/api_client.h"
#include "services/local_database.h"
#include "services/receipt_printer/print_outcome.h"
#include "services/receipts/receipt_content.h"
#include "services/receipts/receipt_settings.h"

#include <QObject>
#include <QPointer>
#include <optional>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

// The counter's receipt printer and cash drawer: prints each committed sale's receipt (pulsing the
// drawer in the same job after a cash sale), prints the last receipt again, and opens the drawer
// for a no-sale, recorded in the local journal. Jobs run on the printer connection's own thread;
// a printer that fails only ever costs the receipt: the problem shows in words with
// "Print again". The shell holds one for as long as the user is signed in.
class TillPrinter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Held by the shell")
    Q_PROPERTY(bool hasLastReceipt READ hasLastReceipt NOTIFY lastReceiptChanged)

public:
    static constexpr const char* notPrintedMessage = "Sale saved, but the receipt did not print: ";
    static constexpr const char* reprintFailedMessage = "The receipt did not print: ";
    static constexpr const char* printAgainAction = "Print again";
    static constexpr const char* noPrinterMessage =
        "No receipt printer is set up. Choose one under Printer and receipt.";
    static constexpr const char* noLastReceiptMessage = "No sale to print yet.";
    static constexpr const char* noDrawerMessage =
        "The cash drawer opens through a receipt printer on the network, a serial port or a "
        "device file.";
    static constexpr const char* drawerNotOpenedMessage = "The cash drawer did not open: ";

    explicit TillPrinter(QObject* parent = nullptr);

    void setSettings(ReceiptSettings* settings) { m_settings = settings; }
    ReceiptSettings* settings() const { return m_settings; }
    void setDatabase(LocalDatabase* database) { m_database = database; }
    // The signed-in user's name (for the receipt and the drawer journal) is read from here once.
    void setApi(ApiClient* api) { m_api = api; }
    void setCashierName(const QString& name) { m_cashierName = name; }

    bool hasLastReceipt() const { return m_lastReceipt.has_value(); }
    const std::optional<receipts::SaleReceipt>& lastReceipt() const { return m_lastReceipt; }

    // A sale is safely stored: it becomes the last receipt and, when the settings say so, prints,
    // with a drawer pulse in the same job for a cash sale. Never waits for the printer.
    void saleCommitted(receipts::SaleReceipt sale, bool cashSale);
    // The shell's menu and the saved message's action: the last receipt again, without the drawer.
    Q_INVOKABLE void printLastReceipt();
    // A no-sale opening: written to the journal (user and time), then the drawer pulses.
    Q_INVOKABLE void openDrawer();

    // One receipt to the printer the settings name; the outcome, also shown when it failed
    // (`afterSale`: the sale's own receipt, right after its checkout).
    QCoro::Task<PrintOutcome> print(const receipts::SaleReceipt& sale, bool pulseDrawer,
                                    bool afterSale);
    QCoro::Task<PrintOutcome> openDrawerAsync();

signals:
    void lastReceiptChanged();
    // Every job's end: printed, or the problem in words.
    void jobFinished(bool printed, const QString& problem);

private:
    QCoro::Task<QString> cashierName();
    void showProblem(const QString& prefix, const PrintOutcome& outcome,
                     const receipts::SaleReceipt& sale, bool pulseDrawer);

    QPointer<ReceiptSettings> m_settings;
    QPointer<LocalDatabase> m_database;
    QPointer<ApiClient> m_api;
    QString m_cashierName;
    std::optional<receipts::SaleReceipt> m_lastReceipt;
};
