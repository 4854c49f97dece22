// The counter's keyboard and scanner work in the Sell area of the demo shop, signed in as the
// cashier: the cart's list beside the grid (wide) and in its sheet (narrow), the change due and
// what is missing, an unknown scanned code, and the search narrowing the tiles.
#include "features/pos/pos_page_state.h"
#include "services/sync_service.h"
#include "shell/home_shell_state.h"
#include "shot_area.h"

#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <cmath>

namespace {
class CounterShots final : public ShotArea {
public:
    QStringList modes() const override {
        return {"counter-wide",    "counter-sheet",   "counter-change",
                "counter-missing", "counter-unknown", "counter-search"};
    }

    QString demoUser(const QString&) const override { return QStringLiteral("cashier"); }

    QSize windowSize(const QString& mode) const override {
        if (mode == QLatin1String("counter-sheet") || mode == QLatin1String("counter-missing")) {
            return {480, 800};
        }
        return {1280, 800};
    }

    bool pullsShopFirst() const override { return true; }

    void stage(ShotContext& shot) override {
        shot.shell->setCurrentIndex(HomeShellState::sellIndex);
        shot.after(800, [&shot] {
            auto* pos = shot.window->findChild<PosPageState*>(QStringLiteral("posPageState"));
            if (!pos) {
                shot.grab();
                return;
            }
            const QString mode = shot.mode;
            if (mode == QLatin1String("counter-search")) {
                pos->setSearchText(QStringLiteral("bread"));
            } else if (mode == QLatin1String("counter-unknown")) {
                fillDemoCart(*pos);
                pos->scan(QStringLiteral("4006381333931"));
            } else {
                fillDemoCart(*pos);
            }
            if (mode == QLatin1String("counter-change")) {
                // The next round 10,000 above the total.
                const double cash = (std::floor(pos->total() / 10000) + 1) * 10000;
                pos->setCashReceived(QString::number(cash, 'f', 0));
            } else if (mode == QLatin1String("counter-missing")) {
                pos->setCashReceived(QStringLiteral("10000"));
            } else if (mode == QLatin1String("counter-sheet")) {
                QObject* sheet = shot.window->findChild<QObject*>(QStringLiteral("cartSheet"));
                if (sheet) {
                    QMetaObject::invokeMethod(sheet, "open");
                }
            }
            shot.after(1200, shot.grab);
        });
    }
};
} // namespace

std::unique_ptr<ShotArea> counterShots() {
    return std::make_unique<CounterShots>();
}
