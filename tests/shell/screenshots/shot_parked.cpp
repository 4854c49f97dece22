// Carts parked at the counter in the Sell area of the demo shop, signed in as the cashier: two
// carts parked, one under a typed name and one under the time, and the list of parked carts open.
#include "features/pos/pos_page_state.h"
#include "shell/home_shell_state.h"
#include "shot_area.h"

#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>

namespace {
class ParkedShots final : public ShotArea {
public:
    QStringList modes() const override { return {"sell-parked"}; }

    QString demoUser(const QString&) const override { return QStringLiteral("cashier"); }

    bool pullsShopFirst() const override { return true; }

    void stage(ShotContext& shot) override {
        shot.shell->setCurrentIndex(HomeShellState::sellIndex);
        shot.after(800, [&shot] {
            auto* pos = shot.window->findChild<PosPageState*>(QStringLiteral("posPageState"));
            if (!pos) {
                shot.grab();
                return;
            }
            fillDemoCart(*pos);
            pos->park(QStringLiteral("Mrs Achieng, back with her purse"));
            shot.after(600, [&shot, pos] {
                const auto rows = pos->products()->rows();
                for (int i = 0; i < 3 && i < int(rows.size()); ++i) {
                    pos->addToCart(rows[i].id);
                }
                pos->park({});
                shot.after(600, [&shot] {
                    QObject* list =
                        shot.window->findChild<QObject*>(QStringLiteral("parkedCartsDialog"));
                    if (list) {
                        QMetaObject::invokeMethod(list, "open");
                    }
                    shot.after(1000, shot.grab);
                });
            });
        });
    }
};
} // namespace

std::unique_ptr<ShotArea> parkedShots() {
    return std::make_unique<ParkedShots>();
}
