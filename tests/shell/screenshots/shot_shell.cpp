// The shell itself: each synchronisation state with its tooltip, the menu, both update dialogs and
// every page of the welcome tour. The services talk to the scripted responder.
#include "shell/home_shell_state.h"
#include "shell/welcome_tour_state.h"
#include "shot_area.h"

#include <QMap>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {
// Puts the shell into the state named by the mode and grabs it after a pause. The update modes
// differ only in the scripted reply that updateReply supplies, while stage drives the rest through
// the shell state or simulated mouse input. Modes outside the four synchronisation states are
// shown as idle.
class ShellShots final : public ShotArea {
public:
    QStringList modes() const override {
        return {"idle",   "syncing",         "offline",          "failed",
                "menu",   "update-optional", "update-mandatory", "tour-0",
                "tour-1", "tour-2",          "tour-3",           "tour-4"};
    }

    QByteArray updateReply(const QString& mode) const override {
        if (!mode.startsWith(QLatin1String("update-"))) {
            return ShotArea::updateReply(mode);
        }
        // The JSON is left open after "mandatory": so that the mode can supply the last value and
        // the closing brace; the two update modes otherwise get the same reply.
        return QByteArray(
                   R"({"update_available":true,"version":"1.0.1","build_number":2,)"
                   R"("download_url":"/downloads/ostrel-retail-1.0.1-setup.run",)"
                   R"("release_notes":"Faster product search.\nReceipts show the cashier's name.",)"
                   R"("mandatory":)") +
               (mode == QLatin1String("update-mandatory") ? "true}" : "false}");
    }

    void stage(ShotContext& shot) override {
        const QMap<QString, SyncState> states{{QStringLiteral("idle"), SyncState::idle},
                                              {QStringLiteral("syncing"), SyncState::syncing},
                                              {QStringLiteral("offline"), SyncState::offline},
                                              {QStringLiteral("failed"), SyncState::failed}};
        // The map serves twice: its value picks the state, and its keys tell which modes also need
        // the pointer over the button, where hovering brings up the tooltip.
        shot.shell->showSyncState(states.value(shot.mode, SyncState::idle));
        if (states.contains(shot.mode)) {
            auto* syncButton = shot.window->findChild<QQuickItem*>(QStringLiteral("syncButton"));
            QTest::mouseMove(shot.window, centreOf(syncButton));
        } else if (shot.mode == QLatin1String("menu")) {
            auto* menuButton = shot.window->findChild<QQuickItem*>(QStringLiteral("menuButton"));
            QTest::mouseClick(shot.window, Qt::LeftButton, {}, centreOf(menuButton));
        } else if (shot.mode.startsWith(QLatin1String("tour-"))) {
            shot.shell->chooseMenuEntry(QStringLiteral("tour"));
            // "tour-" is five characters, so mid(5) leaves the page number, which is also the
            // number of steps from the first page: "tour-3" advances three times, "tour-0" not at
            // all.
            for (int page = shot.mode.mid(5).toInt(); page > 0; --page) {
                shot.shell->tour()->advance();
            }
        }
        shot.after(1500, shot.grab);
    }
};
} // namespace

std::unique_ptr<ShotArea> shellShots() {
    return std::make_unique<ShellShots>();
}
