#pragma once

#include "app/qml_engine_setup.h"
#include "app/tillora_app_state.h"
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
