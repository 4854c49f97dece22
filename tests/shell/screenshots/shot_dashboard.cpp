// The dashboard: wide, narrow, with an operation waiting that the server refuses, offline (the
// products pulled, then the server stopped before the shell starts), and the empty landing (the
// scripted responder, no shop). The others show the demo shop, signed in as its administrator.
#include "features/dashboard/dashboard_page_state.h"
#include "run_task.h"
#include "services/local_database.h"
#include "services/sync_service.h"
#include "shot_area.h"
#include "stand_in_server.h"

#include <QQuickWindow>

namespace {
class DashboardShots final : public ShotArea {
public:
    QStringList modes() const override {
        return {"dashboard-wide", "dashboard-narrow", "dashboard-pending", "dashboard-offline",
                "dashboard-empty"};
    }

    QString demoUser(const QString& mode) const override {
        return mode == QLatin1String("dashboard-empty") ? QString() : QStringLiteral("admin");
    }

    // Tall windows, so the whole dashboard is in the picture.
    QSize windowSize(const QString& mode) const override {
        return mode == QLatin1String("dashboard-narrow") ? QSize(420, 1500) : QSize(1280, 1100);
    }

    std::optional<int> beforeShell(ShotContext& shot) override {
        if (shot.mode == QLatin1String("dashboard-pending")) {
            queueRefusedAdjustment(*shot.database);
        } else if (shot.mode == QLatin1String("dashboard-offline")) {
            runTask(shot.sync->sync());
            shot.shop->stop();
        }
        return std::nullopt;
    }

    // Grabbed once the first refresh and the shell's synchronisation are over.
    void stage(ShotContext& shot) override {
        auto* page = shot.window->findChild<DashboardPageState*>(QStringLiteral("dashboardState"));
        if (!page) {
            return;
        }
        auto* poll = new QTimer(shot.window);
        QObject::connect(poll, &QTimer::timeout, shot.window, [&shot, page, poll] {
            if (!page->loading() && !shot.sync->isRunning()) {
                poll->stop();
                shot.after(800, shot.grab);
            }
        });
        poll->start(100);
    }
};
} // namespace

std::unique_ptr<ShotArea> dashboardShots() {
    return std::make_unique<DashboardShots>();
}
