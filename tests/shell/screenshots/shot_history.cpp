// The Sales view of the demo shop, signed in as the cashier after two sales at the counter: the
// list alone, the list with the newest sale opened and its receipt, a return being chosen (one unit
// back, a reason, the refund's tenders), and the return once saved, opened with its own receipt.
#include "features/history/history_page_state.h"
#include "features/pos/pos_page_state.h"
#include "shell/home_shell_state.h"
#include "shot_area.h"

#include <QQuickItem>
#include <QQuickWindow>

namespace {

class HistoryShots final : public ShotArea {
public:
    QStringList modes() const override {
        return {"sales-list", "sales-history", "sales-return", "sales-returned"};
    }
    QString demoUser(const QString&) const override { return QStringLiteral("cashier"); }
    QSize windowSize(const QString&) const override { return {1280, 900}; }
    bool pullsShopFirst() const override { return true; }

    void stage(ShotContext& shot) override {
        shot.shell->setCurrentIndex(HomeShellState::sellIndex);
        shot.after(800, [&shot] {
            auto* pos = shot.window->findChild<PosPageState*>(QStringLiteral("posPageState"));
            if (!pos) {
                qFatal("The Sell area did not open");
            }
            fillDemoCart(*pos);
            pos->checkout();
            shot.after(1200, [&shot, pos] {
                pos->addToCart(pos->products()->rows().front().id);
                pos->checkout();
                shot.after(1200, [&shot] { openSales(shot); });
            });
        });
    }

private:
    static void openSales(ShotContext& shot) {
        shot.shell->setSalesOpen(true);
        shot.after(800, [&shot] {
            auto* history =
                shot.window->findChild<HistoryPageState*>(QStringLiteral("historyPageState"));
            if (!history || history->sales()->count() < 2) {
                qFatal("The Sales view did not list the sales");
            }
            if (shot.mode == QLatin1String("sales-list")) {
                shot.after(300, shot.grab);
                return;
            }
            // The first sale: the one with several lines.
            const QString saleId = history->sales()->rows<SaleHistoryRow>().at(1).saleId;
            history->select(saleId);
            shot.after(500, [&shot, history, saleId] {
                if (shot.mode == QLatin1String("sales-history")) {
                    shot.after(300, shot.grab);
                    return;
                }
                history->startReturn();
                history->setReturnQuantity(0, 1);
                history->setReturnQuantity(1, 1);
                // Typed into the field, so the picture shows the reason the state holds.
                const QString reason = QStringLiteral("Damaged packet");
                history->setProperty("reason", reason);
                if (auto* field =
                        shot.window->findChild<QQuickItem*>(QStringLiteral("returnReason"))) {
                    field->setProperty("text", reason);
                }
                if (shot.mode == QLatin1String("sales-return")) {
                    shot.after(300, shot.grab);
                    return;
                }
                history->confirmReturn();
                shot.after(1500, [&shot, history] {
                    history->select(history->sales()->rows<SaleHistoryRow>().front().saleId);
                    shot.after(600, shot.grab);
                });
            });
        });
    }
};

} // namespace

std::unique_ptr<ShotArea> historyShots() {
    return std::make_unique<HistoryShots>();
}
