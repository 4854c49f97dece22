// The keyboard shortcuts dialog and the operations waiting to sync: the menu with its count, the
// shortcuts dialog, and the sheet (wide and narrow) with an adjustment the server refused (queued
// before the shell starts, refused by its first synchronisation) and a sale queued after it.
#include "run_task.h"
#include "services/local_database.h"
#include "services/sync_service.h"
#include "shell/home_shell_state.h"
#include "shot_area.h"

#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUuid>

namespace {
QString newId() {
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

class PendingShots final : public ShotArea {
public:
    QStringList modes() const override {
        return {"pending-menu", "pending-shortcuts", "pending-sheet", "pending-sheet-narrow"};
    }

    QString demoUser(const QString& /*mode*/) const override { return QStringLiteral("admin"); }

    QSize windowSize(const QString& mode) const override {
        return mode == QLatin1String("pending-sheet-narrow") ? QSize(420, 800) : QSize(1280, 800);
    }

    std::optional<int> beforeShell(ShotContext& shot) override {
        if (shot.mode != QLatin1String("pending-shortcuts")) {
            queueRefusedAdjustment(*shot.database);
        }
        return std::nullopt;
    }

    void stage(ShotContext& shot) override {
        if (shot.mode == QLatin1String("pending-shortcuts")) {
            shot.shell->chooseMenuEntry(QStringLiteral("shortcuts"));
            shot.after(1000, shot.grab);
            return;
        }
        // Once the shell's first synchronisation is over (the adjustment refused, the products
        // pulled), a sale of two products waits as well.
        auto* poll = new QTimer(shot.window);
        QObject::connect(poll, &QTimer::timeout, shot.window, [&shot, poll] {
            if (shot.sync->isRunning()) {
                return;
            }
            poll->stop();
            queueSale(*shot.database);
            if (shot.mode == QLatin1String("pending-menu")) {
                auto* menuButton =
                    shot.window->findChild<QQuickItem*>(QStringLiteral("menuButton"));
                QTest::mouseClick(shot.window, Qt::LeftButton, {}, centreOf(menuButton));
            } else {
                shot.shell->chooseMenuEntry(QStringLiteral("pending"));
            }
            shot.after(1200, shot.grab);
        });
        poll->start(100);
    }

private:
    static void queueSale(LocalDatabase& database) {
        const std::vector<ProductRow> products = runTask(database.productRows());
        nlohmann::ordered_json items = nlohmann::ordered_json::array();
        for (size_t n = 0; n < std::min<size_t>(2, products.size()); ++n) {
            items.push_back({{"product_id", products[n].id.toStdString()},
                             {"quantity", double(n + 1)},
                             {"unit_price", products[n].sellingPrice}});
        }
        const QString id = newId();
        runTask(database.queueOperation(id, QStringLiteral("sale.create"),
                                        {{"external_id", id.toStdString()},
                                         {"items", items},
                                         {"discount", 0},
                                         {"payment_method", "cash"},
                                         {"client_created_at", "2026-12-17T09:30:00.001Z"}}));
    }
};
} // namespace

std::unique_ptr<ShotArea> pendingShots() {
    return std::make_unique<PendingShots>();
}
