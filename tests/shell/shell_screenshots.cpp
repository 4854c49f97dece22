// Renders the signed-in shell in one of its states to a PNG, in a real window (run under Xvfb by
// scripts/screenshots-shell.sh). The services talk to a scripted loopback responder, or for the
// stock area to the real stand-in server with the demo shop (pulled before the shell starts).
//
//   ostrel_shell_screenshot <mode> <out.png>
//   modes: idle syncing offline failed menu update-optional update-mandatory tour-0 … tour-4
//          stock-wide stock-narrow stock-low stock-out stock-healthy stock-no-match stock-adjust
//          stock-new-product
#include "app/qml_engine_setup.h"
#include "capture_server.h"
#include "core/fonts.h"
#include "features/dashboard/home_shell_state.h"
#include "features/inventory/inventory_page_state.h"
#include "run_task.h"
#include "stand_in_server.h"
#include "test_env.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>
#include <cstdio>

Q_IMPORT_QML_PLUGIN(OstrelPlugin)

namespace {
const QByteArray noUpdate = R"({"update_available":false})";
QByteArray offer(bool mandatory) {
    return QByteArray(
               R"({"update_available":true,"version":"1.0.1","build_number":2,)"
               R"("download_url":"/downloads/ostrel-retail-1.0.1-setup.run",)"
               R"("release_notes":"Faster product search.\nReceipts show the cashier's name.",)"
               R"("mandatory":)") +
           (mandatory ? "true}" : "false}");
}

QPoint centreOf(QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

// The window of each stock-area mode; the shell's own modes use 1280 x 800.
QSize windowSize(const QString& mode) {
    if (mode == QLatin1String("stock-narrow")) {
        return {420, 860};
    }
    if (mode == QLatin1String("stock-new-product")) {
        return {1280, 460};
    }
    return {1280, 800};
}

// Types into the focused item, one key at a time.
void type(QQuickWindow* window, const char* text) {
    for (const char* key = text; *key; ++key) {
        QTest::keyClick(window, *key);
    }
}

// Puts the stock area in the state of `mode` (the shell shows it already).
void showStock(const QString& mode, QQuickWindow* window, InventoryPageState* stock) {
    using Filter = InventoryPageState::StockFilter;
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
        QTimer::singleShot(400, window, [stock] {
            stock->adjustment()->setMovementIndex(1);
            stock->adjustment()->setQuantityText(QStringLiteral("3"));
            stock->adjustment()->setReasonText(QStringLiteral("Damaged in transit"));
        });
    } else if (mode == QLatin1String("stock-new-product")) {
        stock->addProduct();
        QTimer::singleShot(400, window, [window] { type(window, "Mango juice 1 L"); });
    }
}
} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: %s <mode> <out.png>\n", argv[0]);
        return 2;
    }
    const QString mode = args[1];
    const QString out = args[2];
    QQuickStyle::setStyle(QStringLiteral("Material"));
    registerBundledFonts();

    const bool stockMode = mode.startsWith(QLatin1String("stock-"));
    CaptureServer server;
    server.body = mode == QLatin1String("update-optional")    ? offer(false)
                  : mode == QLatin1String("update-mandatory") ? offer(true)
                                                              : noUpdate;
    StandInServer demoShop;
    if (stockMode && !demoShop.start()) {
        return 1;
    }
    TestEnv env;
    env.preferences.setFlag(QString::fromLatin1(HomeShellState::tourFlag), true);
    ServerConfig config;
    config.baseUrl = stockMode
                         ? demoShop.baseUrl()
                         : QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(server.port()));
    config.caCertificates = StandInServer::caCertificates();
    ApiClient api(env.tokens, env.preferences, config);
    QTemporaryDir folder;
    LocalDatabase database(folder.path());
    SyncService sync(api, database, [] { return std::make_unique<Connectivity>(); });
    if (stockMode) {
        // The demo shop's products are local before the stock area first reads them.
        runTask(api.login(QStringLiteral("admin"), QStringLiteral("admin123")));
        runTask(sync.sync());
    }
    const QSize size = windowSize(mode);

    QQmlApplicationEngine engine;
    configureQmlEngine(engine);
    engine.rootContext()->setContextProperty(QStringLiteral("shotApi"), &api);
    engine.rootContext()->setContextProperty(QStringLiteral("shotDatabase"), &database);
    engine.rootContext()->setContextProperty(QStringLiteral("shotSync"), &sync);
    engine.rootContext()->setContextProperty(QStringLiteral("shotPreferences"),
                                             QVariant::fromValue(&env.preferences));
    engine.rootContext()->setContextProperty(QStringLiteral("shotWidth"), size.width());
    engine.rootContext()->setContextProperty(QStringLiteral("shotHeight"), size.height());
    engine.loadData(R"(
        import QtQuick
        import Ostrel
        AppWindow {
            width: shotWidth; height: shotHeight; visible: true
            HomeShell {
                anchors.fill: parent
                api: shotApi; database: shotDatabase; sync: shotSync; preferences: shotPreferences
            }
        })",
                    QUrl(QStringLiteral("qrc:/shot/ShellFrame.qml")));
    if (engine.rootObjects().isEmpty()) {
        return 1;
    }
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    auto* shell = window->findChild<HomeShellState*>(QStringLiteral("homeShellState"));
    auto* syncButton = window->findChild<QQuickItem*>(QStringLiteral("syncButton"));
    auto* menuButton = window->findChild<QQuickItem*>(QStringLiteral("menuButton"));
    if (!shell || !syncButton || !menuButton) {
        return 1;
    }

    // Once the first synchronisation and the update check are over, put the shell in the state
    // to show.
    QTimer::singleShot(1000, &app, [&] {
        const QMap<QString, SyncState> states{{QStringLiteral("idle"), SyncState::idle},
                                              {QStringLiteral("syncing"), SyncState::syncing},
                                              {QStringLiteral("offline"), SyncState::offline},
                                              {QStringLiteral("failed"), SyncState::failed}};
        shell->showSyncState(states.value(mode, SyncState::idle));
        if (states.contains(mode)) {
            QTest::mouseMove(window, centreOf(syncButton));
        } else if (mode == QLatin1String("menu")) {
            QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(menuButton));
        } else if (mode.startsWith(QLatin1String("tour-"))) {
            shell->chooseMenuEntry(QStringLiteral("tour"));
            for (int page = mode.mid(5).toInt(); page > 0; --page) {
                shell->tour()->advance();
            }
        } else if (stockMode) {
            shell->setCurrentIndex(HomeShellState::inventoryIndex);
            auto* stock =
                window->findChild<InventoryPageState*>(QStringLiteral("inventoryPageState"));
            if (!stock || stock->products().empty()) {
                app.exit(1);
                return;
            }
            showStock(mode, window, stock);
        }
    });
    QTimer::singleShot(2500, &app, [&] {
        const QImage image = window->grabWindow();
        app.exit(image.save(out) ? 0 : 1);
    });
    return app.exec();
}
