// The Sell area of the demo shop (pulled from the stand-in server before the shell starts), signed
// in as the cashier: an empty cart, a cart with badges and a tile at its stock, the saved message,
// and a narrow, the smallest and a wide window.
#include "features/pos/pos_page_state.h"
#include "services/sync_service.h"
#include "shell/home_shell_state.h"
#include "shot_area.h"

#include <QQuickWindow>

namespace {
class SellShots final : public ShotArea {
public:
    QStringList modes() const override {
        return {"sell", "sell-cart", "sell-saved", "sell-narrow", "sell-smallest", "sell-wide"};
    }

    QString demoUser(const QString&) const override { return QStringLiteral("cashier"); }

    QSize windowSize(const QString& mode) const override {
        if (mode == QLatin1String("sell-narrow")) {
            return {480, 800};
        }
        if (mode == QLatin1String("sell-smallest")) {
            return {360, 600}; // the window's smallest size
        }
        return mode == QLatin1String("sell-wide") ? QSize(1920, 1080) : QSize(1280, 800);
    }

    bool pullsShopFirst() const override { return true; }

    void stage(ShotContext& shot) override {
        shot.shell->setCurrentIndex(
            HomeShellState::sellIndex); // the area reads the list when shown
        shot.after(800, [&shot] {
            auto* pos = shot.window->findChild<PosPageState*>(QStringLiteral("posPageState"));
            if (pos && shot.mode != QLatin1String("sell")) {
                fillDemoCart(*pos);
                if (shot.mode == QLatin1String("sell-saved")) {
                    pos->checkout();
                }
            }
            shot.after(1200, shot.grab);
        });
    }
};
} // namespace

std::unique_ptr<ShotArea> sellShots() {
    return std::make_unique<SellShots>();
}
