// The app's memory with 50,000 products and every area created (the four areas each shown once,
// the Sell area last; then the Sales view and the shift page opened over it), beside a minimal Qt
// Quick Controls window measured the same way, on the same platform plug-in, in the same run (a
// child process of this program). The app is the real root (services, sign-in switch, shell,
// Main.qml) against the stand-in server started with --generate-products 50000; only the token
// lives in memory.
//
//   bench_pos_memory [products]      (run it under Xvfb, or with QT_QPA_PLATFORM=offscreen)
#include "app/qml_engine_setup.h"
#include "app/tillora_app_state.h"
#include "bench_support.h"
#include "features/pos/pos_page_state.h"
#include "kit/fonts.h"
#include "run_task.h"
#include "shell/home_shell_state.h"
#include "stand_in_server.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <malloc.h>

namespace {

// Resident and peak resident memory of this process, in MiB.
std::pair<double, double> residentMiB() {
    QFile status(QStringLiteral("/proc/self/status"));
    double rss = 0;
    double peak = 0;
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : status.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 2 && fields[0] == "VmRSS:") {
                rss = fields[1].toDouble() / 1024;
            } else if (fields.size() >= 2 && fields[0] == "VmHWM:") {
                peak = fields[1].toDouble() / 1024;
            }
        }
    }
    return {rss, peak};
}

// What the C heap holds in live blocks (every arena, mapped blocks included) and what it keeps free
// for later, in MiB.
std::pair<double, double> heapMiB() {
    const struct mallinfo2 info = mallinfo2();
    constexpr double mib = 1024.0 * 1024.0;
    return {double(info.uordblks + info.hblkhd) / mib, double(info.fordblks) / mib};
}

// Lets the window settle (frames drawn, caches filled) before measuring.
void settle() {
    QTest::qWait(3000);
}

int minimalWindow() {
    QQmlApplicationEngine engine;
    engine.loadData(minimalWindowQml);
    if (engine.rootObjects().isEmpty()) {
        return 1;
    }
    settle();
    const auto [rss, peak] = residentMiB();
    std::printf("%.1f %.1f %.1f\n", rss, peak, heapMiB().first);
    return 0;
}

template <typename Ready> bool waitFor(Ready ready, int seconds) {
    QElapsedTimer timer;
    timer.start();
    while (!ready()) {
        if (timer.elapsed() > seconds * 1000) {
            return false;
        }
        QTest::qWait(200);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Material"));
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--baseline")) {
        return minimalWindow();
    }
    registerBundledFonts();
    const int products = args.size() > 1 ? args[1].toInt() : 50000;

    QProcess baseline;
    baseline.start(app.applicationFilePath(), {QStringLiteral("--baseline")});
    if (!baseline.waitForFinished(120000) || baseline.exitCode() != 0) {
        std::printf("the baseline window did not run\n");
        return 1;
    }
    const QList<QByteArray> base = baseline.readAllStandardOutput().simplified().split(' ');

    StandInServer server;
    if (!server.start({"--generate-products", QString::number(products)})) {
        return 1;
    }
    QTemporaryDir dir;
    MemoryTokenStore tokens;
    Preferences preferences(dir.filePath(QStringLiteral("prefs.ini")));
    preferences.setFlag(QString::fromLatin1(HomeShellState::tourFlag), true);
    {
        ApiClient signIn(tokens, preferences, server.config());
        runTask(signIn.login(QStringLiteral("cashier"), QStringLiteral("cashier123")));
    }
    TilloraAppState state(tokens, preferences, server.config(), dir.filePath(QStringLiteral("db")));
    QQmlApplicationEngine engine;
    configureQmlEngine(engine);
    engine.setInitialProperties({{QStringLiteral("appState"), QVariant::fromValue(&state)}});
    engine.load(QUrl(QStringLiteral("qrc:/Ostrel/Main.qml")));
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().value(0));
    if (!window) {
        return 1;
    }
    HomeShellState* shell = nullptr;
    PosPageState* sell = nullptr;
    const bool shown = waitFor(
        [&] {
            shell = window->findChild<HomeShellState*>();
            sell = window->findChild<PosPageState*>(QStringLiteral("posPageState"));
            return shell && sell;
        },
        60);
    // The shell's first synchronisation pulls the whole catalogue; then the Sell area is opened.
    auto storedProducts = [&state] {
        DatabaseWorker* worker = runTask(state.database()->instance());
        return runTask(worker->run([](SqliteConnection& c) {
                   return c.query({"SELECT COUNT(*) AS n FROM products", {}});
               }))
            .front()["n"]
            .get<qint64>();
    };
    const bool pulled =
        shown &&
        waitFor([&] { return !state.sync()->isRunning() && storedProducts() >= products; }, 900);
    if (!pulled) {
        std::printf("the catalogue did not arrive\n");
        return 1;
    }
    settle();
    const auto [pulledRss, pulledPeak] = residentMiB();
    shell->setCurrentIndex(HomeShellState::sellIndex);
    if (!waitFor([&] { return sell->products()->count() >= products; }, 60)) {
        std::printf("the Sell grid did not list the catalogue\n");
        return 1;
    }
    // Every area has been shown once (each made its list's delegates), the Sell area last.
    for (const int area : {HomeShellState::inventoryIndex, HomeShellState::documentsIndex,
                           HomeShellState::dashboardIndex, HomeShellState::sellIndex}) {
        shell->setCurrentIndex(area);
        QTest::qWait(1000);
    }
    settle();
    const auto [rss, peak] = residentMiB();
    const auto [heap, heapFree] = heapMiB();
    // The views made on demand too: the Sales view and the shift page, open over the Sell area.
    shell->setSalesOpen(true);
    shell->setShiftPageOpen(true);
    settle();
    const auto [allRss, allPeak] = residentMiB();
    // How much of that is the allocator's free memory still resident (a diagnostic, not a figure
    // of the app: it returns free pages only after reading its catalogue).
    malloc_trim(0);
    const double trimmedRss = residentMiB().first;
    const double baseRss = base.value(0).toDouble();
    const double basePeak = base.value(1).toDouble();
    std::printf("platform %s; %d products in the Sell grid\n",
                qPrintable(QGuiApplication::platformName()), sell->products()->count());
    std::printf("minimal Qt Quick Controls window: resident %.1f MiB (peak %.1f MiB), C heap %.1f "
                "MiB in live blocks\n",
                baseRss, basePeak, base.value(2).toDouble());
    std::printf("app, catalogue pulled, dashboard: resident %.1f MiB (peak %.1f MiB)\n", pulledRss,
                pulledPeak);
    std::printf("app, every area shown, Sell last: resident %.1f MiB (peak %.1f MiB)\n", rss, peak);
    std::printf("  C heap: %.1f MiB in live blocks, %.1f MiB free kept\n", heap, heapFree);
    std::printf("  … Sales view and shift page open: resident %.1f MiB (peak %.1f MiB)\n", allRss,
                allPeak);
    std::printf("  … the same once the allocator returned its free pages: %.1f MiB\n", trimmedRss);
    std::printf("difference: %.1f MiB resident with the four areas, %.1f MiB with the views too "
                "(goal <= 60 MiB); %.1f MiB peak\n",
                rss - baseRss, allRss - baseRss, allPeak - basePeak);
    return 0;
}
