// The app's cold start with 50,000 products stored: from launching the process, signed in, to the
// first frame on screen in which the Sell grid shows tiles, beside a minimal Qt Quick Controls
// window's first frame measured the same way, in the same run, on the same platform plug-in.
//
// Each launch is a child process of this program. The app child does what main() does (the
// application, Material style, fonts, the SQLite check, the root, Main.qml) with the shell opening
// the Sell area first (the app's --sell), on a database the stand-in server's catalogue was pulled
// into beforehand, signed in as the demo cashier. Only the token store differs: it is in memory,
// holding the token the sign-in gave (the app reads it from the system keyring). A frame counts
// once it is swapped (QQuickWindow::frameSwapped); the tiles count when the grid had delegates at
// that frame's synchronisation, when the GUI thread waits for the render thread.
//
//   bench_cold_start [launches] [products]   (run it under Xvfb, or with QT_QPA_PLATFORM=offscreen)
#include "app/qml_engine_setup.h"
#include "app/startup_step.h"
#include "app/tillora_app_state.h"
#include "bench_support.h"
#include "features/pos/pos_page_state.h"
#include "kit/fonts.h"
#include "run_task.h"
#include "services/database_initializer_io.h"
#include "services/sync_service.h"
#include "shell/home_shell_state.h"
#include "stand_in_server.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <ctime>
#include <map>
#include <sys/resource.h>

namespace {

// Microseconds on the monotonic clock, the same in every process of the machine.
qint64 monotonicUs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// A named moment of a child's start, for the parent to read on the child's output.
void mark(const char* name) {
    std::printf("mark %s %lld\n", name, static_cast<long long>(monotonicUs()));
    std::fflush(stdout);
}

// The processor time the child used, in milliseconds (user and system).
void markProcessorTime() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double ms = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000.0 +
                      (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000.0;
    std::printf("cpu %.1f\n", ms);
    std::fflush(stdout);
}

void quitSoon(QGuiApplication& app) {
    markProcessorTime();
    QTimer::singleShot(0, &app, [&app] { app.exit(0); });
}

int minimalWindow(QGuiApplication& app) {
    QQmlApplicationEngine engine;
    engine.loadData(minimalWindowQml);
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window) {
        return 1;
    }
    mark("qml");
    std::atomic_bool seen = false;
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [&] {
            if (!seen.exchange(true)) {
                mark("frame");
                QMetaObject::invokeMethod(&app, [&app] { quitSoon(app); });
            }
        },
        Qt::DirectConnection);
    return app.exec();
}

// The app as main() starts it, signed in, opening the Sell area first.
int appWindow(QGuiApplication& app, const QStringList& args) {
    QGuiApplication::setApplicationName(QStringLiteral("Ostrel Retail"));
    QGuiApplication::setOrganizationName(QStringLiteral("Ostrel"));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    registerBundledFonts();
    if (!runStartupStep(initializeLocalDatabase())) {
        return 1;
    }
    mark("sqlite");
    const QString folder = args.value(2);
    MemoryTokenStore tokens;
    runTask(tokens.write(QString::fromLatin1(ApiClient::tokenName), args.value(4)));
    Preferences preferences(folder + QStringLiteral("/prefs.ini"));
    ServerConfig config;
    config.baseUrl = QUrl(args.value(3));
    config.caCertificates = StandInServer::caCertificates();
    TilloraAppState state(tokens, preferences, config, folder);
    state.setFirstArea(HomeShellState::sellIndex);
    QQmlApplicationEngine engine;
    configureQmlEngine(engine);
    engine.setInitialProperties({{QStringLiteral("appState"), QVariant::fromValue(&state)}});
    engine.load(QUrl(QStringLiteral("qrc:/Ostrel/Main.qml")));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window) {
        return 1;
    }
    mark("qml");

    // The moments the tiles depend on, on the GUI thread.
    bool shellSeen = false;
    bool rowsSeen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &app, [&] {
        auto* sell = window->findChild<PosPageState*>(QStringLiteral("posPageState"));
        if (sell && !shellSeen) {
            shellSeen = true;
            mark("shell");
        }
        if (sell && !rowsSeen && sell->products()->count() > 0) {
            rowsSeen = true;
            mark("rows");
        }
    });
    watch.start(1);

    // Synchronisation runs while the GUI thread waits: the grid's delegates made by this frame's
    // polish are what the frame shows.
    std::atomic_bool anyFrame = false;
    std::atomic_bool tilesInFrame = false;
    std::atomic_bool done = false;
    QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, &app,
        [&] {
            if (tilesInFrame) {
                return;
            }
            auto* grid = window->findChild<QQuickItem*>(QStringLiteral("productGrid"));
            auto* content = grid ? grid->property("contentItem").value<QQuickItem*>() : nullptr;
            tilesInFrame = grid && grid->isVisible() && grid->property("count").toInt() > 0 &&
                           content && !content->childItems().isEmpty();
        },
        Qt::DirectConnection);
    QObject::connect(
        window, &QQuickWindow::frameSwapped, &app,
        [&] {
            if (!anyFrame.exchange(true)) {
                mark("frame");
            }
            if (tilesInFrame && !done.exchange(true)) {
                mark("tiles");
                QMetaObject::invokeMethod(&app, [&app] { quitSoon(app); });
            }
        },
        Qt::DirectConnection);
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &app, [&app] { app.exit(3); });
    deadline.start(120000);
    return app.exec();
}

// One child's marks, in milliseconds after its launch, and its processor time.
struct Launch {
    std::map<QByteArray, double> ms;
    double cpuMs = 0;
    bool ok = false;
};

Launch launch(const QStringList& arguments) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    const qint64 launchedUs = monotonicUs();
    child.start(QCoreApplication::applicationFilePath(), arguments);
    Launch result;
    if (!child.waitForFinished(180000) || child.exitCode() != 0) {
        std::printf("a launch failed (%s): exit %d\n", qPrintable(arguments.value(0)),
                    child.exitCode());
        return result;
    }
    for (const QByteArray& line : child.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() == 3 && fields[0] == "mark") {
            result.ms[fields[1]] = double(fields[2].toLongLong() - launchedUs) / 1000.0;
        } else if (fields.size() == 2 && fields[0] == "cpu") {
            result.cpuMs = fields[1].toDouble();
        }
    }
    result.ok = true;
    return result;
}

double medianOf(const std::vector<Launch>& launches, const QByteArray& name) {
    std::vector<double> values;
    for (const Launch& one : launches) {
        values.push_back(name.isEmpty() ? one.cpuMs : one.ms.at(name));
    }
    return median(values);
}

} // namespace

int main(int argc, char** argv) {
    const qint64 mainUs = monotonicUs();
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    const QStringList args = app.arguments();
    const QString mode = args.value(1);
    if (mode == QLatin1String("--baseline") || mode == QLatin1String("--app")) {
        std::printf("mark main %lld\n", static_cast<long long>(mainUs));
        mark("application");
        return mode == QLatin1String("--app") ? appWindow(app, args) : minimalWindow(app);
    }
    const int launches = args.size() > 1 ? args[1].toInt() : 7;
    const int products = args.size() > 2 ? args[2].toInt() : 50000;

    // The shop: the stand-in server's generated catalogue, pulled into the till's database once,
    // signed in as the demo cashier.
    StandInServer server;
    if (!server.start({"--generate-products", QString::number(products)})) {
        return 1;
    }
    QTemporaryDir folder;
    MemoryTokenStore tokens;
    Preferences preferences(folder.filePath(QStringLiteral("prefs.ini")));
    preferences.setFlag(QString::fromLatin1(HomeShellState::tourFlag), true);
    QString token;
    {
        ApiClient api(tokens, preferences, server.config());
        runTask(api.login(QStringLiteral("cashier"), QStringLiteral("cashier123")));
        token = runTask(tokens.read(QString::fromLatin1(ApiClient::tokenName))).value_or(QString());
        LocalDatabase database(folder.path());
        SyncService sync(api, database);
        runTask(sync.sync());
        const std::vector<ProductRow> stored = runTask(database.productRows());
        std::printf("%zu products stored; platform %s\n", stored.size(),
                    qPrintable(QGuiApplication::platformName()));
    }

    // Launches taken turn about, so both see the same machine.
    std::vector<Launch> minimal;
    std::vector<Launch> shown;
    for (int i = 0; i < launches; ++i) {
        Launch base = launch({QStringLiteral("--baseline")});
        Launch app =
            launch({QStringLiteral("--app"), folder.path(), server.baseUrl().toString(), token});
        if (!base.ok || !app.ok || !app.ms.count("tiles")) {
            return 1;
        }
        std::printf("launch %d: minimal window first frame %.0f ms (processor %.0f ms); app first "
                    "frame %.0f ms, Sell tiles %.0f ms (processor %.0f ms)\n",
                    i + 1, base.ms.at("frame"), base.cpuMs, app.ms.at("frame"), app.ms.at("tiles"),
                    app.cpuMs);
        minimal.push_back(std::move(base));
        shown.push_back(std::move(app));
    }
    const double baseFrame = medianOf(minimal, "frame");
    const double tiles = medianOf(shown, "tiles");
    std::printf("\nmedians of %d launches, ms after launch:\n", launches);
    std::printf("  minimal window: main %.0f, application %.0f, QML %.0f, first frame %.0f "
                "(processor %.0f)\n",
                medianOf(minimal, "main"), medianOf(minimal, "application"),
                medianOf(minimal, "qml"), baseFrame, medianOf(minimal, {}));
    std::printf("  app: main %.0f, application %.0f, SQLite %.0f, QML %.0f, shell %.0f, rows "
                "listed %.0f, first frame %.0f, Sell tiles %.0f (processor %.0f)\n",
                medianOf(shown, "main"), medianOf(shown, "application"), medianOf(shown, "sqlite"),
                medianOf(shown, "qml"), medianOf(shown, "shell"), medianOf(shown, "rows"),
                medianOf(shown, "frame"), tiles, medianOf(shown, {}));
    std::printf("Sell tiles / minimal first frame: %.2f (goal <= 2)\n", tiles / baseFrame);
    return 0;
}
