// Renders the signed-in shell in one of its states to a PNG, in a real window (run under Xvfb by
// scripts/screenshots-shell.sh). The services talk to a scripted loopback responder.
//
//   ostrel_shell_screenshot <mode> <out.png>
//   modes: idle syncing offline failed menu update-optional update-mandatory tour-0 … tour-4
//          dashboard-wide dashboard-narrow dashboard-pending dashboard-offline dashboard-empty
//
// The dashboard modes other than "empty" run against the stand-in server and its demo shop, signed
// in as its administrator: "pending" leaves one operation in the outbox that the server refuses,
// "offline" pulls the products and then stops the server before the shell starts.
#include "app/qml_engine_setup.h"
#include "capture_server.h"
#include "core/fonts.h"
#include "features/dashboard/dashboard_page_state.h"
#include "features/dashboard/home_shell_state.h"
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
#include <QUuid>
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

// Tall windows, so the whole dashboard is in the picture.
QSize windowSize(const QString& mode) {
    if (mode == QLatin1String("dashboard-narrow")) {
        return {420, 1500};
    }
    return mode.startsWith(QLatin1String("dashboard-")) ? QSize(1280, 1100) : QSize(1280, 800);
}

// An adjustment of a product the server does not know: refused, so it stays in the outbox.
nlohmann::ordered_json refusedAdjustment(const QString& id) {
    return {{"external_id", id.toStdString()},
            {"product_id", "no-such-product"},
            {"quantity_delta", 1.0},
            {"movement_type", "received"},
            {"reason", "counted"}};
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

    const bool dashboard = mode.startsWith(QLatin1String("dashboard-"));
    const bool demoShop = dashboard && mode != QLatin1String("dashboard-empty");
    CaptureServer server;
    server.body = mode == QLatin1String("update-optional")    ? offer(false)
                  : mode == QLatin1String("update-mandatory") ? offer(true)
                                                              : noUpdate;
    StandInServer demo;
    if (demoShop && !demo.start()) {
        return 1;
    }
    TestEnv env;
    env.preferences.setFlag(QString::fromLatin1(HomeShellState::tourFlag), true);
    ServerConfig config = demo.config();
    if (!demoShop) {
        config.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(server.port()));
        config.caCertificates = StandInServer::caCertificates();
    }
    ApiClient api(env.tokens, env.preferences, config);
    QTemporaryDir folder;
    LocalDatabase database(folder.path());
    SyncService sync(api, database, [] { return std::make_unique<Connectivity>(); });
    if (demoShop) {
        runTask(api.login(QStringLiteral("admin"), QStringLiteral("admin123")));
        if (mode == QLatin1String("dashboard-pending")) {
            const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
            runTask(database.queueOperation(id, QStringLiteral("inventory.adjust"),
                                            refusedAdjustment(id)));
        } else if (mode == QLatin1String("dashboard-offline")) {
            runTask(sync.sync());
            demo.stop();
        }
    }

    QQmlApplicationEngine engine;
    configureQmlEngine(engine);
    engine.rootContext()->setContextProperty(QStringLiteral("shotApi"), &api);
    engine.rootContext()->setContextProperty(QStringLiteral("shotDatabase"), &database);
    engine.rootContext()->setContextProperty(QStringLiteral("shotSync"), &sync);
    engine.rootContext()->setContextProperty(QStringLiteral("shotPreferences"),
                                             QVariant::fromValue(&env.preferences));
    const QSize size = windowSize(mode);
    engine.loadData(QStringLiteral(R"(
        import QtQuick
        import Ostrel
        AppWindow {
            width: %1; height: %2; visible: true
            HomeShell {
                anchors.fill: parent
                api: shotApi; database: shotDatabase; sync: shotSync; preferences: shotPreferences
            }
        })")
                        .arg(size.width())
                        .arg(size.height())
                        .toUtf8(),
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

    const auto grab = [&] {
        const QImage image = window->grabWindow();
        app.exit(image.save(out) ? 0 : 1);
    };
    if (!dashboard) {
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
            }
        });
        QTimer::singleShot(2500, &app, grab);
        return app.exec();
    }
    // The dashboard: once its first refresh and the shell's synchronisation are over.
    auto* page = window->findChild<DashboardPageState*>(QStringLiteral("dashboardState"));
    if (!page) {
        return 1;
    }
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (!page->loading() && !sync.isRunning()) {
            poll.stop();
            QTimer::singleShot(800, &app, grab);
        }
    });
    QTimer::singleShot(1000, &app, [&] { poll.start(100); });
    return app.exec();
}
