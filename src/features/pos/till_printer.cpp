/*
 * Runs the counter's print and drawer jobs as coroutines that callers start and leave to finish. A
 * committed sale is kept as the last receipt before its job starts, so it can be printed again
 * whatever happens to that job. Each job takes weak pointers to this object and its settings and
 * checks them again after it was suspended, because either may be destroyed meanwhile. Failures
 * reach the cashier through the snack bar, where a failed receipt also gets an action that starts
 * the same job again.
 */
#include "till_printer.h"

#include "kit/snack_bar.h"
#include "services/fire_and_forget.h"
#include "services/receipt_printer/escpos_commands.h"
#include "services/receipts/drawer_journal.h"

#include <chrono>
#include <qcoro/qcorofuture.h>
#include <utility>

TillPrinter::TillPrinter(QObject* parent) : QObject(parent) {}

// Asks the session only while no name is held, then keeps the answer for later jobs. An empty
// answer counts as no name, so the next job asks again.
QCoro::Task<QString> TillPrinter::cashierName() {
    if (m_cashierName.isEmpty() && m_api) {
        QPointer<TillPrinter> self(this);
        const QString name = co_await m_api->signedInUserName();
        if (self) {
            m_cashierName = name;
        }
        // Returns the local copy, because the member may be gone with its object by now.
        co_return name;
    }
    co_return m_cashierName;
}

void TillPrinter::saleCommitted(receipts::SaleReceipt sale, bool cashSale) {
    m_lastReceipt = sale;
    emit lastReceiptChanged();
    if (m_settings && m_settings->hasPrinter() && m_settings->printAutomatically()) {
        // All three must hold: the sale was cash, the shop wants the drawer opened, and this
        // printer can open one.
        const bool pulse =
            cashSale && m_settings->openDrawerAfterCashSale() && m_settings->canOpenDrawer();
        fireAndForget(print(sale, pulse, true));
    }
}

void TillPrinter::printLastReceipt() {
    if (!m_lastReceipt) {
        SnackBar::instance()->show(QString::fromLatin1(noLastReceiptMessage));
        return;
    }
    // The job makes its own copy of the receipt, so a new sale may replace m_lastReceipt while
    // this one still prints.
    fireAndForget(print(*m_lastReceipt, false, false));
}

// A QCoro task runs at once up to its first suspension, so the reference has to be valid only
// until then; later steps use the copy.
QCoro::Task<PrintOutcome> TillPrinter::print(const receipts::SaleReceipt& printed, bool pulseDrawer,
                                             bool afterSale) {
    receipts::SaleReceipt sale = printed; // read before the first suspension
    QPointer<TillPrinter> self(this);
    // Held apart from m_settings, so the whole job works with the settings it started with even if
    // others are set meanwhile.
    QPointer<ReceiptSettings> settings = m_settings;
    if (!settings || !settings->hasPrinter()) {
        // Nothing to try again until a printer is chosen.
        const QString problem = QString::fromLatin1(noPrinterMessage);
        SnackBar::instance()->show(problem);
        emit jobFinished(false, problem);
        co_return PrintOutcome::failure(problem);
    }
    PrintOutcome outcome;
    {
        if (sale.cashierName.isEmpty()) {
            // Fills in the job's copy only; the stored last receipt stays as it was committed.
            sale.cashierName = co_await cashierName();
        }
        if (!self || !settings) {
            co_return outcome;
        }
        // The shop's lines as they are set now, so a reprint shows corrected ones.
        sale.shopName = settings->shopName();
        sale.addressLines = settings->shopAddressLines();
        sale.footerLines = settings->footerLines();
        // One profile serves both the layout and the connection, so the receipt is laid out for
        // the settings it is sent with.
        const PrinterProfile profile = settings->profile();
        receipt::Document document = receipts::saleDocument(sale, profile);
        if (pulseDrawer) {
            document.drawerPulse();
        }
        std::unique_ptr<PrinterConnection> connection =
            settings->makeConnection(sale.receiptNumber);
        // The job holds its own copy of what it needs: the connection may go at once.
        QFuture<PrintOutcome> job = connection->print(document, profile);
        connection.reset();
        outcome = co_await job;
    }
    // Without this object there is nobody to show a message or emit the signal, but the awaiting
    // caller still gets the outcome.
    if (!self) {
        co_return outcome;
    }
    if (!outcome.printed) {
        // The sale's own receipt follows its saved message: the message still says it is safe.
        showProblem(QString::fromLatin1(afterSale ? notPrintedMessage : reprintFailedMessage),
                    outcome, sale, pulseDrawer);
    } else if (!outcome.warnings.isEmpty()) {
        // The receipt did print here, so the warnings come without "Print again".
        SnackBar::instance()->show(outcome.warnings.join(u' '));
    }
    emit jobFinished(outcome.printed, outcome.error);
    co_return outcome;
}

// The action may be pressed much later, so it carries its own copy of the sale and a weak pointer
// to this object. The repeat passes false for `afterSale`: should it fail too, the message no
// longer speaks of the sale being saved.
void TillPrinter::showProblem(const QString& prefix, const PrintOutcome& outcome,
                              const receipts::SaleReceipt& sale, bool pulseDrawer) {
    QPointer<TillPrinter> self(this);
    // The same job again: a cash sale whose drawer stayed shut opens it when the receipt prints.
    SnackBar::instance()->show(prefix + outcome.error, QString::fromLatin1(printAgainAction),
                               [self, sale, pulseDrawer] {
                                   if (self) {
                                       fireAndForget(self->print(sale, pulseDrawer, false));
                                   }
                               });
}

void TillPrinter::openDrawer() {
    fireAndForget(openDrawerAsync());
}

// Checks that the drawer can be opened, finds out who opens it, writes the journal entry and only
// then sends the pulse. An entry therefore tells of an attempt: it stays even when the printer
// fails afterwards.
QCoro::Task<PrintOutcome> TillPrinter::openDrawerAsync() {
    QPointer<TillPrinter> self(this);
    QPointer<ReceiptSettings> settings = m_settings;
    if (!settings || !settings->canOpenDrawer()) {
        // Tells a printer that cannot open a drawer from no printer at all, since the shopkeeper
        // has to do something different in each case.
        const QString problem = QString::fromLatin1(
            settings && settings->hasPrinter() ? noDrawerMessage : noPrinterMessage);
        SnackBar::instance()->show(problem);
        co_return PrintOutcome::failure(problem);
    }
    const QString user = co_await cashierName();
    // The opening is on record before the drawer moves, whatever the printer does next.
    if (self && m_database) {
        co_await drawerjournal::recordOpening(*m_database, user, std::chrono::system_clock::now());
    }
    // Two suspensions lie behind this point, so both pointers are checked before the settings are
    // read.
    if (!self || !settings) {
        co_return PrintOutcome::failure({});
    }
    const PrinterProfile profile = settings->profile();
    std::unique_ptr<RawPrinterConnection> connection = settings->makeRawConnection();
    // Raw bytes rather than a receipt document: the printer is reset, then gets the pulse for the
    // pin and times in its profile.
    QFuture<PrintOutcome> job = connection->send(
        escpos::initialize() +
        escpos::drawerPulse(profile.drawerPin, profile.drawerPulseOnMs, profile.drawerPulseOffMs));
    connection.reset();
    const PrintOutcome outcome = co_await job;
    if (self && !outcome.printed) {
        SnackBar::instance()->show(QString::fromLatin1(drawerNotOpenedMessage) + outcome.error);
    }
    co_return outcome;
}
