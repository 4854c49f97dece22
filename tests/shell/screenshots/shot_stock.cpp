// The stock area of the demo shop (pulled before the shell starts), signed in as the
// administrator: wide, narrow, each filter, a search without a match, the adjustment dialog, and
// the new-product form in a low window.
#include "features/inventory/inventory_page_state.h"
#include "features/inventory/stock_adjustment_state.h"
#include "services/sync_service.h"
#include "shell/home_shell_state.h"
#include "shot_area.h"

#include <QQuickWindow>
#include <QTest>

namespace {
// Types into the focused item, one key at a time.
void type(QQuickWindow* window, const char* text) {
    // Stops at the terminating null, so an empty text sends nothing. Keys go to the window rather
    // than to a named field, so the wanted field must already have focus.
    for (const char* key = text; *key; ++key) {
        QTest::keyClick(window, *key);
    }
}

// Sets up the stock page through its state object, using key events only for the new product's
// name. "stock-wide" and "stock-narrow" have no branch in stage: they show the unfiltered list and
// differ in window size alone.
class StockShots final : public ShotArea {
public:
    QStringList modes() const override {
        return {"stock-wide",    "stock-narrow",   "stock-low",    "stock-out",
                "stock-healthy", "stock-no-match", "stock-adjust", "stock-new-product"};
    }

    QString demoUser(const QString&) const override { return QStringLiteral("admin"); }

    QSize windowSize(const QString& mode) const override {
        if (mode == QLatin1String("stock-narrow")) {
            return {420, 860};
        }
        return mode == QLatin1String("stock-new-product") ? QSize(1280, 460) : QSize(1280, 800);
    }

    bool pullsShopFirst() const override { return true; }

    void stage(ShotContext& shot) override {
        using Filter = InventoryPageState::StockFilter;
        shot.shell->setCurrentIndex(HomeShellState::inventoryIndex);
        auto* stock =
            shot.window->findChild<InventoryPageState*>(QStringLiteral("inventoryPageState"));
        // The adjustment below takes the first product, so the list must not be empty past this
        // point.
        if (!stock || stock->products().empty()) {
            return;
        }
        const QString& mode = shot.mode;
        if (mode == QLatin1String("stock-low")) {
            stock->setFilter(Filter::low);
        } else if (mode == QLatin1String("stock-out")) {
            stock->setFilter(Filter::out);
        } else if (mode == QLatin1String("stock-healthy")) {
            stock->setFilter(Filter::healthy);
        } else if (mode == QLatin1String("stock-no-match")) {
            stock->setSearchText(QStringLiteral("kerosene"));
        } else if (mode == QLatin1String("stock-adjust")) {
            stock->adjust(stock->products().front().id);
            // The adjustment's fields are filled 400 ms after it is requested, well ahead of the
            // grab scheduled for 1500 ms.
            shot.after(400, [stock] {
                stock->adjustment()->setMovementIndex(1);
                stock->adjustment()->setQuantityText(QStringLiteral("3"));
                stock->adjustment()->setReasonText(QStringLiteral("Damaged in transit"));
            });
        } else if (mode == QLatin1String("stock-new-product")) {
            stock->addProduct();
            // The wait gives the form time to open and take the focus before the keys are sent.
            shot.after(400, [&shot] { type(shot.window, "Mango juice 1 L"); });
        }
        // Scheduled from here rather than from inside the 400 ms callbacks, so their delay must
        // stay below 1500 with time left to redraw.
        shot.after(1500, shot.grab);
    }
};
} // namespace

std::unique_ptr<ShotArea> stockShots() {
    return std::make_unique<StockShots>();
}
