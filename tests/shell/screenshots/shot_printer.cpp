// The "Printer and receipt" page with its preview: a network printer, the shop's lines filled in,
// at 58 mm and at 80 mm paper (and in a narrow window, the preview below the fields); and the
// sample receipt saved as a PDF in driver mode, turned into a PNG by pdftoppm; and the message of a
// sale whose receipt did not print.
#include "features/pos/pos_page_state.h"
#include "features/printer/printer_settings_state.h"
#include "features/printer/sample_receipt.h"
#include "services/receipt_printer/driver_printer_connection.h"
#include "shell/home_shell_state.h"
#include "shot_area.h"

#include <QProcess>
#include <QQuickWindow>
#include <QTcpServer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

const QString shopAddress = QStringLiteral("Plot 4, Market Street\nKampala\nTel 0772 123456");
const QString footer = QStringLiteral(
    "Thank you for shopping with us!\nGoods once sold are exchanged within 7 days with this "
    "receipt.");

// The sample receipt through the driver mode into a PDF, and its first page as `png`.
int pdfReceiptAsPng(const QString& png) {
    ReceiptSettings settings;
    settings.setShopName(QStringLiteral("Corner Shop Kampala"));
    settings.setShopAddress(shopAddress);
    settings.setFooter(footer);
    settings.setPaper(ReceiptSettings::Paper::Paper80mm);
    const PrinterProfile profile = settings.profile();
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("receipt.pdf"));
    DriverPrinterConnection connection({{}, pdf});
    const PrintOutcome outcome =
        connection.print(sampleReceipt(settings, profile), profile).result();
    if (!outcome.printed) {
        std::fprintf(stderr, "PDF receipt not written: %s\n", qPrintable(outcome.error));
        return 1;
    }
    QString base = png;
    base.chop(4); // pdftoppm adds ".png"
    return QProcess::execute(QStringLiteral("pdftoppm"),
                             {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("150"),
                              QStringLiteral("-singlefile"), pdf, base});
}

class PrinterShots final : public ShotArea {
public:
    QStringList modes() const override {
        return {"printer-settings-58mm", "printer-settings-80mm", "printer-settings-narrow",
                "receipt-pdf"};
    }

    QSize windowSize(const QString& mode) const override {
        return mode == QLatin1String("printer-settings-narrow") ? QSize(420, 800)
                                                                : QSize(1280, 1040);
    }

    std::optional<int> beforeShell(ShotContext& shot) override {
        if (shot.mode == QLatin1String("receipt-pdf")) {
            return pdfReceiptAsPng(shot.out);
        }
        return std::nullopt;
    }

    void stage(ShotContext& shot) override {
        shot.shell->chooseMenuEntry(QStringLiteral("printer"));
        shot.after(300, [&shot] {
            auto* state = shot.window->findChild<PrinterSettingsState*>(
                QStringLiteral("printerSettingsState"));
            if (!state) {
                qFatal("The printer settings page did not open");
            }
            state->setConnectionKind(int(PrinterSettingsState::Kind::Network));
            state->setAddress(QStringLiteral("192.168.1.50"));
            state->setShopName(QStringLiteral("Corner Shop Kampala"));
            state->setShopAddress(shopAddress);
            state->setFooter(footer);
            state->setPaper(int(shot.mode == QLatin1String("printer-settings-80mm")
                                    ? PrinterSettingsState::Paper::Paper80mm
                                    : PrinterSettingsState::Paper::Paper58mm));
            shot.after(900, shot.grab);
        });
    }
};

// A cash sale at the counter while the receipt printer refuses: the saved message with the reason
// and "Print again".
class PrintFailureShots final : public ShotArea {
public:
    QStringList modes() const override { return {"print-failure"}; }
    QString demoUser(const QString&) const override { return QStringLiteral("cashier"); }
    bool pullsShopFirst() const override { return true; }

    void stage(ShotContext& shot) override {
        ReceiptSettings* settings = shot.shell->receiptSettings();
        settings->setConnectionKind(ReceiptSettings::ConnectionKind::Network);
        settings->setAddress(QStringLiteral("127.0.0.1:%1").arg(closedLoopbackPort()));
        shot.shell->setCurrentIndex(HomeShellState::sellIndex);
        shot.after(800, [&shot] {
            auto* pos = shot.window->findChild<PosPageState*>(QStringLiteral("posPageState"));
            if (!pos) {
                qFatal("The Sell area did not open");
            }
            fillDemoCart(*pos);
            pos->checkout();
            shot.after(2500, shot.grab);
        });
    }

private:
    // A loopback port nobody listens on: a connection there is refused at once.
    static quint16 closedLoopbackPort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }
};

} // namespace

std::unique_ptr<ShotArea> printerShots() {
    return std::make_unique<PrinterShots>();
}

std::unique_ptr<ShotArea> printFailureShots() {
    return std::make_unique<PrintFailureShots>();
}
