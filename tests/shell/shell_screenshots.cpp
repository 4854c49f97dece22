// Renders the signed-in shell in one of its states to a PNG, in a real window (run under Xvfb by
// scripts/screenshots-shell.sh). The services talk to a scripted loopback responder.
//
//   ostrel_shell_screenshot <mode> <out.png>
//   modes: idle syncing offline failed menu update-optional update-mandatory tour-0 … tour-4
//          sell sell-cart sell-saved sell-narrow sell-wide (the Sell area of the demo shop, pulled
//          from the real stand-in server by the shell's first synchronisation)
#include "app/qml_engine_setup.h"
#include "capture_server.h"
#include "core/fonts.h"
#include "features/dashboard/home_shell_state.h"
#include "features/pos/pos_page_state.h"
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

QSize windowSize(const QString& mode) {
    if (mode == QLatin1String("sell-narrow")) {
        return {480, 800};
    }
    if (mode == QLatin1String("sell-wide")) {
        return {1920, 1080};
    }
    return {1280, 800};
}

// A cart of the demo shop: several products, one of them ("Bread, brown 600 g", stock 2) up to
// its stock, so its tile no longer takes taps.
void fillCart(PosPageState& pos) {
    const QList<QPair<QString, int>> taps{{QStringLiteral("Baked beans 420 g"), 1},
                                          {QStringLiteral("Bottled water 500 ml"), 3},
                                          {QStringLiteral("Bread, brown 600 g"), 2},
                                          {QStringLiteral("Cooking oil 1 L"), 1}};
    for (const auto& [name, count] : taps) {
        for (const ProductRow& row : pos.products()->rows()) {
            if (row.name == name) {
                for (int i = 0; i < count; ++i) {
                    pos.addToCart(row.id);
                }
            }
        }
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

    CaptureServer server;
    server.body = mode == QLatin1String("update-optional")    ? offer(false)
                  : mode == QLatin1String("update-mandatory") ? offer(true)
                                                              : noUpdate;
    TestEnv env;
    env.preferences.setFlag(QString::fromLatin1(HomeShellState::tourFlag), true);
    ServerConfig config;
    config.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(server.port()));
    config.caCertificates = StandInServer::caCertificates();
    // The Sell area shows the demo shop: the real server, signed in as the cashier.
    const bool sell = mode.startsWith(QLatin1String("sell"));
    StandInServer shop;
    if (sell) {
        if (!shop.start()) {
            return 1;
        }
        config = shop.config();
    }
    ApiClient api(env.tokens, env.preferences, config);
    if (sell) {
        runTask(api.login(QStringLiteral("cashier"), QStringLiteral("cashier123")));
    }
    QTemporaryDir folder;
    LocalDatabase database(folder.path());
    SyncService sync(api, database, [] { return std::make_unique<Connectivity>(); });
    if (sell) {
        runTask(sync.sync()); // the demo shop's products, before the area first reads them
    }

    QQmlApplicationEngine engine;
    configureQmlEngine(engine);
    engine.rootContext()->setContextProperty(QStringLiteral("shotApi"), &api);
    engine.rootContext()->setContextProperty(QStringLiteral("shotDatabase"), &database);
    engine.rootContext()->setContextProperty(QStringLiteral("shotSync"), &sync);
    engine.rootContext()->setContextProperty(QStringLiteral("shotPreferences"),
                                             QVariant::fromValue(&env.preferences));
    engine.rootContext()->setContextProperty(QStringLiteral("shotSize"), windowSize(mode));
    engine.loadData(R"(
        import QtQuick
        import Ostrel
        AppWindow {
            width: shotSize.width; height: shotSize.height; visible: true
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
        } else if (sell) {
            shell->setCurrentIndex(1); // the area reads the pulled products when shown
        }
    });
    QTimer::singleShot(1800, &app, [&] {
        auto* pos = window->findChild<PosPageState*>(QStringLiteral("posPageState"));
        if (sell && pos && mode != QLatin1String("sell")) {
            fillCart(*pos);
            if (mode == QLatin1String("sell-saved")) {
                pos->checkout();
            }
        }
    });
    QTimer::singleShot(sell ? 3000 : 2500, &app, [&] {
        const QImage image = window->grabWindow();
        app.exit(image.save(out) ? 0 : 1);
    });
    return app.exec();
}
