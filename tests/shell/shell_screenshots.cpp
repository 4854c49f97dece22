// Renders the signed-in shell in one of its states to a PNG, in a real window (run under Xvfb by
// scripts/screenshots-shell.sh). Each area's modes are in screenshots/shot_<area>.cpp.
//
//   ostrel_shell_screenshot <mode> <out.png>
//   ostrel_shell_screenshot --list        prints every mode, one a line
#include "app/qml_engine_setup.h"
#include "capture_server.h"
#include "kit/fonts.h"
#include "run_task.h"
#include "screenshots/shot_area.h"
#include "shell/home_shell_state.h"
#include "stand_in_server.h"
#include "test_env.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <cstdio>

// Each area lists its modes and answers for them: the demo user, the update reply, the window size
// and the staging. main picks the area for the requested mode, builds the server, client, database
// and synchronisation in that order, and only then loads the shell over them. ShotContext carries
// pointers to these locals, so they must live until the event loop returns. The picture is taken
// when the context's grab callback runs, which also ends the loop. The exit code is 0 for a saved
// picture, 1 for a failed run and 2 for wrong arguments, unless an area returns its own.
std::vector<std::unique_ptr<ShotArea>> screenshotAreas() {
    std::vector<std::unique_ptr<ShotArea>> areas;
    areas.push_back(shellShots());
    areas.push_back(dashboardShots());
    areas.push_back(sellShots());
    areas.push_back(counterShots());
    areas.push_back(parkedShots());
    areas.push_back(paymentShots());
    areas.push_back(stockShots());
    areas.push_back(documentsShots());
    areas.push_back(pendingShots());
    areas.push_back(printerShots());
    areas.push_back(printFailureShots());
    areas.push_back(shiftShots());
    areas.push_back(historyShots());
    return areas;
}

// The result is in scene coordinates, rounded to whole pixels: an item 101 wide at the scene's
// left edge gives 50.5, so x is 51.
QPoint centreOf(QQuickItem* item) {
    return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
}

int main(int argc, char** argv) {
    // Owns the areas for the whole run; the raw pointer chosen below points into this vector.
    const auto areas = screenshotAreas();
    // Listing needs no display.
    if (argc == 2 && qstrcmp(argv[1], "--list") == 0) {
        for (const auto& area : areas) {
            for (const QString& mode : area->modes()) {
                std::printf("%s\n", qPrintable(mode));
            }
        }
        return 0;
    }
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Qt has taken its own options out by now, so three arguments are the program, the mode and
    // the output path.
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: %s <mode> <out.png> | --list\n", argv[0]);
        return 2;
    }
    ShotContext shot;
    shot.mode = args[1];
    shot.out = args[2];
    ShotArea* area = nullptr;
    for (const auto& candidate : areas) {
        if (candidate->modes().contains(shot.mode)) {
            area = candidate.get();
        }
    }
    if (!area) {
        std::fprintf(stderr, "unknown mode %s (--list shows them)\n", qPrintable(shot.mode));
        return 2;
    }
    // The style has to be set before any QML that uses Qt Quick Controls is loaded.
    QQuickStyle::setStyle(QStringLiteral("Material"));
    registerBundledFonts();

    const QString user = area->demoUser(shot.mode);
    CaptureServer responder;
    responder.body = area->updateReply(shot.mode);
    StandInServer shop;
    ServerConfig config;
    if (user.isEmpty()) {
        config = responder.config();
    } else {
        if (!shop.start()) {
            return 1;
        }
        config = shop.config();
        shot.shop = &shop;
    }
    TestEnv env;
    // Marks the welcome tour as seen, or it would open over the shell being pictured.
    env.preferences.setFlag(QString::fromLatin1(HomeShellState::tourFlag), true);
    ApiClient api(env.tokens, env.preferences, config);
    // Declared before the database, so the folder is deleted after the database has been
    // destroyed.
    QTemporaryDir folder;
    LocalDatabase database(folder.path());
    SyncService sync(api, database, [] { return std::make_unique<Connectivity>(); });
    shot.api = &api;
    shot.database = &database;
    shot.sync = &sync;
    if (!user.isEmpty()) {
        // The demo shop's passwords are the user name followed by "123".
        runTask(api.login(user, user + QStringLiteral("123")));
    }
    if (area->pullsShopFirst()) {
        runTask(sync.sync());
    }
    // A returned value ends the program before any window exists; an empty one goes on to the
    // shell.
    if (const std::optional<int> exitCode = area->beforeShell(shot)) {
        return *exitCode;
    }

    QQmlApplicationEngine engine;
    configureQmlEngine(engine);
    engine.rootContext()->setContextProperty(QStringLiteral("shotApi"), &api);
    engine.rootContext()->setContextProperty(QStringLiteral("shotDatabase"), &database);
    engine.rootContext()->setContextProperty(QStringLiteral("shotSync"), &sync);
    engine.rootContext()->setContextProperty(QStringLiteral("shotPreferences"),
                                             QVariant::fromValue(&env.preferences));
    engine.rootContext()->setContextProperty(QStringLiteral("shotSize"),
                                             area->windowSize(shot.mode));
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
    // No root object means that the QML did not load, for example because of a syntax error or a
    // missing import.
    if (engine.rootObjects().isEmpty()) {
        return 1;
    }
    shot.window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    shot.shell = shot.window->findChild<HomeShellState*>(QStringLiteral("homeShellState"));
    if (!shot.shell) {
        return 1;
    }
    // Saving decides the exit code: an unwritable path gives 1. Captures are by reference, which
    // holds because main stays in exec until then.
    shot.grab = [&] {
        const QImage image = shot.window->grabWindow();
        app.exit(image.save(shot.out) ? 0 : 1);
    };
    shot.after(1000, [&] { area->stage(shot); });
    // A mode that never gets ready still ends.
    shot.after(30000, [&] {
        std::fprintf(stderr, "%s: not ready after 30 s\n", qPrintable(shot.mode));
        app.exit(1);
    });
    return app.exec();
}
