// The "Printer and receipt" page with its preview: a network printer, the shop's lines filled in,
// at 58 mm and at 80 mm paper (and in a narrow window, the preview below the fields).
#include "features/printer/printer_settings_state.h"
#include "shell/home_shell_state.h"
#include "shot_area.h"

#include <QQuickWindow>

namespace {

class PrinterShots final : public ShotArea {
public:
    QStringList modes() const override {
        return {"printer-settings-58mm", "printer-settings-80mm", "printer-settings-narrow"};
    }

    QSize windowSize(const QString& mode) const override {
        return mode == QLatin1String("printer-settings-narrow") ? QSize(420, 800)
                                                                : QSize(1280, 1040);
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
            state->setShopAddress(
                QStringLiteral("Plot 4, Market Street\nKampala\nTel 0772 123456"));
            state->setFooter(QStringLiteral("Thank you for shopping with us!\nGoods once sold "
                                            "are exchanged within 7 days with this receipt."));
            state->setPaper(int(shot.mode == QLatin1String("printer-settings-80mm")
                                    ? PrinterSettingsState::Paper::Paper80mm
                                    : PrinterSettingsState::Paper::Paper58mm));
            shot.after(900, shot.grab);
        });
    }
};

} // namespace

std::unique_ptr<ShotArea> printerShots() {
    return std::make_unique<PrinterShots>();
}
