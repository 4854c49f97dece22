/*
 * Starts the program in a fixed order: application identity and style, command line, local
 * database, then the root state and the QML engine that shows it. A step that cannot succeed ends
 * the process with a non-zero code. The state object is handed to the loaded root component as its
 * appState property. A self-test run shares this set-up but ends by itself, with an exit code that
 * tells the result.
 */
#include "app/command_line.h"
#include "app/qml_engine_setup.h"
#include "app/startup_step.h"
#include "app/tillora_app_state.h"
#include "build_config.h"
#include "kit/fonts.h"
#include "services/database_initializer_io.h"
#include "services/platform/keychain_token_store.h"
#include "services/platform/preferences.h"
#include "services/server_choice.h"
#include "shell/home_shell_state.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QTimer>
#include <optional>

namespace {

// --self-test: load the root, let the first screen appear, and fail on any QML warning or error.
int runSelfTest(QGuiApplication& app, QQmlApplicationEngine& engine, TilloraAppState& state) {
    int problems = 0;
    // Connected before the load, so warnings raised while the root is being built are counted too.
    // The counter is captured by reference, which holds because the event loop runs inside this
    // function.
    QObject::connect(
        &engine, &QQmlApplicationEngine::warnings, &app,
        [&problems](const QList<QQmlError>& warnings) { problems += int(warnings.size()); });
    engine.load(QUrl(QStringLiteral("qrc:/Ostrel/Main.qml")));
    if (engine.rootObjects().isEmpty()) {
        return 1;
    }
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &app, [&app] { app.exit(2); });
    // The first change of the sign-in state is taken as the first screen's arrival; the extra 500
    // ms let warnings from building that screen come in before the exit.
    QObject::connect(&state, &TilloraAppState::authenticatedChanged, &app,
                     [&app] { QTimer::singleShot(500, &app, [&app] { app.exit(0); }); });
    deadline.start(20000);
    const int rc = app.exec();
    // A deadline exit (2) outranks the warning count; a normal exit (0) with three warnings gives
    // 1.
    return rc != 0 ? rc : (problems > 0 ? 1 : 0);
}

} // namespace

int main(int argc, char* argv[]) {
    // 1. The platform binding, so preferences, paths and plug-ins work before the first screen.
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Ostrel Retail"));
    QGuiApplication::setOrganizationName(QStringLiteral("Ostrel"));
    QGuiApplication::setApplicationVersion(QString::fromLatin1(buildconfig::productVersion));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    registerBundledFonts();
    const CommandLine options = CommandLine::parse(
        QGuiApplication::arguments(), qEnvironmentVariable(ServerChoice::environmentVariable));
    std::optional<QString> requestedServer;
    if (!options.server.isEmpty()) {
        requestedServer = ServerConfig::normalizedAddress(options.server);
        if (!requestedServer) {
            qCritical("Ostrel Retail: \"%s\" is not a server address; give one like "
                      "https://192.168.1.20:8443",
                      qPrintable(options.server));
            return 2;
        }
    }

    // 2. The SQLite engine. Without it the program cannot work: say why and stop.
    if (!runStartupStep(initializeLocalDatabase())) {
        return 1;
    }

    // 3. The root.
    KeychainTokenStore tokens;
    Preferences preferences;
    TilloraAppState state(tokens, preferences, ServerChoice(preferences).current());
    if (requestedServer) {
        state.requestServer(*requestedServer);
    }
    if (options.sell) {
        state.setFirstArea(HomeShellState::sellIndex);
    }
    // Declared after the state, so it is destroyed first and no QML object outlives the appState
    // it was given.
    QQmlApplicationEngine engine;
    configureQmlEngine(engine);
    // Initial properties apply only to roots created by a later load, so this must come before
    // both load paths.
    engine.setInitialProperties({{QStringLiteral("appState"), QVariant::fromValue(&state)}});
    if (options.selfTest) {
        return runSelfTest(app, engine, state);
    }
    engine.load(QUrl(options.gallery ? QStringLiteral("qrc:/Ostrel/Kit/Gallery.qml")
                                     : QStringLiteral("qrc:/Ostrel/Main.qml")));
    if (engine.rootObjects().isEmpty()) {
        return 1;
    }
    return app.exec();
}
