// Tenders and discounts in the Sell area of the demo shop, signed in as the cashier: the payment
// step paid in cash, split over card, mobile money and cash, and refused (a card above the total);
// a cart with a line and a sale discount; and the paper receipt of a split, discounted sale saved
// as a PDF in driver mode, turned into a PNG by pdftoppm.
#include "features/pos/pos_page_state.h"
#include "services/receipt_printer/driver_printer_connection.h"
#include "services/receipts/receipt_content.h"
#include "services/receipts/receipt_settings.h"
#include "shell/home_shell_state.h"
#include "shot_area.h"

#include <QMetaObject>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>

namespace {

// Produces the payment images by two routes. The receipt mode ends in beforeShell, which builds a
// fixed sale, prints it to a temporary PDF and has pdftoppm convert that, handing back an exit
// code. The other modes go through stage, which opens the Sell area, waits, fills the demo cart
// and then sets either discounts or tenders before a delayed grab. Tender amounts are computed
// from the cart's total, so the cart has to be filled first.
int splitReceiptAsPng(const QString& png) {
    ReceiptSettings settings;
    settings.setShopName(QStringLiteral("Corner Shop Kampala"));
    settings.setShopAddress(QStringLiteral("Plot 4, Market Street\nKampala"));
    settings.setPaper(ReceiptSettings::Paper::Paper80mm);
    const PrinterProfile profile = settings.profile();
    receipts::SaleReceipt sale;
    sale.shopName = settings.shopName();
    sale.addressLines = settings.shopAddressLines();
    sale.time = QDateTime(QDate(2026, 12, 17), QTime(18, 42));
    sale.receiptNumber = QStringLiteral("K7QM2-000123");
    sale.cashierName = QStringLiteral("cashier");
    // The figures must agree by hand, since they are typed in here: 11000 - 550 + 4500 + 9800 =
    // 24750, and the sale discount of 750 leaves the total of 24000. The 11000 is the line before
    // its own discount of 550, which is 5 percent.
    sale.lines = {{QStringLiteral("Sugar 1 kg"), 2, 5500, 11000, 550},
                  {QStringLiteral("Bread, brown 600 g"), 1, 4500, 4500, 0},
                  {QStringLiteral("Cooking oil 1 l"), 1, 9800, 9800, 0}};
    sale.saleDiscount = 750;
    sale.total = 24000;
    sale.paymentMethod = QStringLiteral("Split");
    // The three parts add up to the total: 10000 + 8000 + 6000. The cash part is what stays in the
    // drawer, 10000 received less 4000 change.
    sale.payments = {{QStringLiteral("Card"), 10000, QStringLiteral("C-4821")},
                     {QStringLiteral("Mobile money"), 8000, QStringLiteral("MP2412ABC")},
                     {QStringLiteral("Cash"), 6000, {}}};
    sale.cashReceived = 10000;
    sale.change = 4000;
    // The folder and the PDF in it are deleted when this object goes out of scope, so the
    // conversion has to finish inside this function; QProcess::execute blocks until it does.
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("receipt.pdf"));
    DriverPrinterConnection connection({{}, pdf});
    const PrintOutcome outcome =
        connection.print(receipts::saleDocument(sale, profile), profile).result();
    if (!outcome.printed) {
        std::fprintf(stderr, "PDF receipt not written: %s\n", qPrintable(outcome.error));
        return 1;
    }
    // Assumes a name ending in a dot and three letters: "shot.png" becomes "shot". With
    // -singlefile, pdftoppm converts only the first page and adds no page number, so the result
    // lands exactly at `png`.
    QString base = png;
    base.chop(4); // pdftoppm adds ".png"
    return QProcess::execute(QStringLiteral("pdftoppm"),
                             {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("150"),
                              QStringLiteral("-singlefile"), pdf, base});
}

class PaymentShots final : public ShotArea {
public:
    QStringList modes() const override {
        return {"payment-cash", "payment-split", "payment-refused", "cart-discounted",
                "receipt-split-pdf"};
    }

    QString demoUser(const QString&) const override { return QStringLiteral("cashier"); }
    bool pullsShopFirst() const override { return true; }

    std::optional<int> beforeShell(ShotContext& shot) override {
        if (shot.mode == QLatin1String("receipt-split-pdf")) {
            return splitReceiptAsPng(shot.out);
        }
        return std::nullopt;
    }

    void stage(ShotContext& shot) override {
        shot.shell->setCurrentIndex(HomeShellState::sellIndex);
        shot.after(800, [&shot] {
            auto* pos = shot.window->findChild<PosPageState*>(QStringLiteral("posPageState"));
            if (!pos) {
                shot.grab();
                return;
            }
            fillDemoCart(*pos);
            const QString mode = shot.mode;
            if (mode == QLatin1String("cart-discounted")) {
                // Needs a cart with at least one line, which fillDemoCart has to provide. The 5
                // percent goes to this product; the empty id below puts the 500 on the whole sale.
                const QString first = pos->cartLines()->lines().front().productId;
                pos->applyDiscount(first, {Discount::Kind::Percent, 5});
                pos->applyDiscount({}, {Discount::Kind::Amount, 500});
                shot.after(600, shot.grab);
                return;
            }
            QObject* dialog = shot.window->findChild<QObject*>(QStringLiteral("paymentDialog"));
            if (dialog) {
                QMetaObject::invokeMethod(dialog, "start");
            }
            PaymentState* payment = pos->payment();
            // Read after the cart is filled, because the amounts typed below depend on it.
            const double total = pos->total();
            if (mode == QLatin1String("payment-cash")) {
                // The next multiple of 10000 strictly above the total, so there is change to show:
                // 24000 gives 30000, and an exact 20000 also gives 30000.
                payment->setCashText(
                    QString::number((std::floor(total / 10000) + 1) * 10000, 'f', 0));
            } else if (mode == QLatin1String("payment-split")) {
                payment->setCardText(QStringLiteral("10000"));
                payment->setCardReference(QStringLiteral("C-4821"));
                payment->setMobileText(QStringLiteral("5000"));
                payment->setMobileReference(QStringLiteral("MP2412ABC"));
                // Card and mobile money cover 15000, and cash is rounded up past the rest: a total
                // of 24000 leaves 9000, so 10000 is typed. The total must be at least 15000 for
                // this to come out as a positive amount.
                payment->setCashText(
                    QString::number((std::floor((total - 15000) / 10000) + 1) * 10000, 'f', 0));
            } else {
                payment->setCardText(QString::number(total + 5000, 'f', 0));
            }
            shot.after(900, shot.grab);
        });
    }
};

} // namespace

std::unique_ptr<ShotArea> paymentShots() {
    return std::make_unique<PaymentShots>();
}
