#pragma once

#include "app/qml_engine_setup.h"
#include "app/tillora_app_state.h"
#include "run_task.h"
#include "services/api_client.h"
#include "shell/home_shell_state.h"
#include "stand_in_server.h"
#include "test_env.h"

#include <QQmlApplicationEngine>
#include <QQuickWindow>

// One root on screen, as main() shows it: the root state, and an engine with Main.qml bound to
// it. The members go in the order main()'s do (the engine first, then the root state), and
// nothing is waited for: a synchronisation under way when the root goes is cut short, as in the
// app. configureQmlEngine's library imports the QML plug-ins.
struct AppRoot {
    // `requestedServer`: an address named on the command line (see TilloraAppState::requestServer).
    AppRoot(TestEnv& env, ServerConfig config, const QString& requestedServer = {})
        : state(env.tokens, env.preferences, std::move(config), env.path(QStringLiteral("db"))) {
        if (!requestedServer.isEmpty()) {
            state.requestServer(requestedServer);
        }
        configureQmlEngine(engine);
        engine.setInitialProperties({{QStringLiteral("appState"), QVariant::fromValue(&state)}});
        engine.load(QUrl(QStringLiteral("qrc:/Ostrel/Main.qml")));
    }

    QQuickWindow* window() const {
        return qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    }
    // The first object of type T (with that object name, when given) in the window, popups
    // included: they hang off the window's overlay.
    template <typename T = QObject> T* find(const char* name = nullptr) const {
        return window() ? window()->findChild<T*>(name ? QString::fromLatin1(name) : QString())
                        : nullptr;
    }
    bool popupOpen(const char* name) const {
        QObject* popup = find(name);
        return popup && popup->property("visible").toBool();
    }

    TilloraAppState state;
    QQmlApplicationEngine engine;
};

// A sign-in saved by an earlier run as `user` (a demo account), with the tour already seen: the
// next root opens the shell at Home.
inline void signedInBefore(TestEnv& env, const StandInServer& server,
                           const QString& user = QStringLiteral("admin")) {
    env.preferences.setFlag(QString::fromLatin1(HomeShellState::tourFlag), true);
    ApiClient probe(env.tokens, env.preferences, server.config());
    runTask(probe.login(user, user + QStringLiteral("123")));
}
