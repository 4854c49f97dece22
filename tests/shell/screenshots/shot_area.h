#pragma once
// One area's screenshot modes for ostrel_shell_screenshot. Each area lives in a file of its own and
// is listed once in screenshotAreas(), so an area's modes never touch another's.
#include <QGuiApplication>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ApiClient;
class HomeShellState;
class LocalDatabase;
class PosPageState;
class QQuickItem;
class QQuickWindow;
class StandInServer;
class SyncService;

// What a mode can reach: the services behind the shell, the demo shop's server when the mode uses
// it, and (once the shell is up) its window and state.
struct ShotContext {
    QString mode;
    QString out;
    ApiClient* api = nullptr;
    LocalDatabase* database = nullptr;
    SyncService* sync = nullptr;
    StandInServer* shop = nullptr; // null unless demoUser() named someone
    QQuickWindow* window = nullptr;
    HomeShellState* shell = nullptr;
    std::function<void()> grab; // saves the window to `out` and ends the run

    // Runs `step` `ms` milliseconds from now.
    void after(int ms, std::function<void()> step) const {
        QTimer::singleShot(ms, qApp, std::move(step));
    }
};

class ShotArea {
public:
    virtual ~ShotArea() = default;
    virtual QStringList modes() const = 0;
    // The demo shop's user to sign in as before the shell starts (with its password); empty: the
    // services talk to a scripted loopback responder that offers no update.
    virtual QString demoUser(const QString& /*mode*/) const { return {}; }
    // What the scripted responder answers to the update check (modes without a demo user).
    virtual QByteArray updateReply(const QString& /*mode*/) const {
        return R"({"update_available":false})";
    }
    virtual QSize windowSize(const QString& /*mode*/) const { return {1280, 800}; }
    // Whether the demo shop's products are pulled before the shell starts, so the area's first
    // read already finds them.
    virtual bool pullsShopFirst() const { return false; }
    // Before the shell starts: data to put in place. A value ends the run with that exit code (for
    // a mode that renders something other than the shell).
    virtual std::optional<int> beforeShell(ShotContext& /*shot*/) { return std::nullopt; }
    // Once the shell's first synchronisation and update check are over: put the window in the
    // mode's state and call shot.grab when it is ready.
    virtual void stage(ShotContext& shot) = 0;
};

std::vector<std::unique_ptr<ShotArea>> screenshotAreas();

// The areas, one factory each (defined in their own files).
std::unique_ptr<ShotArea> shellShots();
std::unique_ptr<ShotArea> dashboardShots();
std::unique_ptr<ShotArea> sellShots();
std::unique_ptr<ShotArea> counterShots();
std::unique_ptr<ShotArea> parkedShots();
std::unique_ptr<ShotArea> paymentShots();
std::unique_ptr<ShotArea> stockShots();
std::unique_ptr<ShotArea> documentsShots();
std::unique_ptr<ShotArea> pendingShots();
std::unique_ptr<ShotArea> printerShots();
std::unique_ptr<ShotArea> printFailureShots();
std::unique_ptr<ShotArea> shiftShots();
std::unique_ptr<ShotArea> historyShots();

// Shared by the areas.
QPoint centreOf(QQuickItem* item);
// Several of the demo shop's products in the cart, "Bread, brown 600 g" (stock 2) up to its stock.
void fillDemoCart(PosPageState& pos);
// An adjustment of a product the server does not know: refused, so it stays queued.
void queueRefusedAdjustment(LocalDatabase& database);
