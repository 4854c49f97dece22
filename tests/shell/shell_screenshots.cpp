// Renders the signed-in shell in one of its states to a PNG, in a real window (run under Xvfb by
// scripts/screenshots-shell.sh). The services talk to a scripted loopback responder.
//
//   ostrel_shell_screenshot <mode> <out.png>
//   modes: idle syncing offline failed menu update-optional update-mandatory tour-0 … tour-4
//   Documents area against the stand-in server with the demo shop: documents-wide,
//   documents-narrow, documents-filter, documents-error, documents-empty (the viewer),
//   editor-wide, editor-narrow, detail, detail-notice, product-picker; printable (the printable
//   page printed by headless Chromium and turned into a PNG by pdftoppm).
#include "app/qml_engine_setup.h"
#include "capture_server.h"
#include "core/fonts.h"
#include "features/dashboard/home_shell_state.h"
#include "features/documents/documents_page_state.h"
#include "run_task.h"
#include "stand_in_server.h"
#include "test_env.h"

#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QStandardPaths>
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

// The printable page of a new demo document: headless Chromium prints its signed link to PDF,
// pdftoppm turns the first page into a PNG.
int printablePage(ApiClient& api, const QString& out) {
    const nlohmann::ordered_json created =
        runTask(api.client().post(QStringLiteral("/documents"), nlohmann::ordered_json::parse(R"({
            "document_type": "invoice", "counterparty_name": "Mirembe Guest House",
            "counterparty_phone": "+256 701 000 385", "counterparty_email": "",
            "counterparty_address": "Ggaba Road, Kampala", "issue_date": "2026-05-01",
            "due_date": "2026-05-15", "discount": 5000.0, "tax": 0.0,
            "notes": "Payment by mobile money or bank transfer within 14 days.",
            "initial_status": "issued", "items": [
              {"description": "Toilet paper, pack of 4", "quantity": 40.0, "unit_price": 5800.0},
              {"description": "Bathing soap 150 g", "quantity": 60.0, "unit_price": 2300.0},
              {"description": "Bottled water 500 ml", "quantity": 240.0, "unit_price": 900.0}]})")))
            .data;
    const QString link = QString::fromStdString(
        runTask(api.client().post(QStringLiteral("/billing/print-access/") +
                                      QString::number(created["id"].get<long long>()),
                                  nlohmann::ordered_json::object()))
            .data["print_url"]
            .get<std::string>());
    QTemporaryDir work;
    const QString pdf = work.filePath(QStringLiteral("page.pdf"));
    QProcess browser;
    browser.setProcessChannelMode(QProcess::ForwardedChannels);
    browser.start(QStandardPaths::findExecutable(QStringLiteral("chromium")),
                  {"--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update",
                   "--disable-sync", "--user-data-dir=" + work.filePath(QStringLiteral("profile")),
                   "--ignore-certificate-errors", "--print-to-pdf=" + pdf, link});
    if (!browser.waitForFinished(120000)) {
        return 1;
    }
    QString stem = out;
    stem.chop(4); // pdftoppm adds ".png"
    QProcess toPng;
    toPng.start(QStandardPaths::findExecutable(QStringLiteral("pdftoppm")),
                {"-png", "-r", "80", "-singlefile", pdf, stem});
    return toPng.waitForFinished(60000) && toPng.exitCode() == 0 ? 0 : 1;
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

    // The documents area's modes use the real stand-in server with the demo shop.
    const bool documents =
        QStringList{"documents-wide",  "documents-narrow", "documents-filter", "documents-error",
                    "documents-empty", "editor-wide",      "editor-narrow",    "detail",
                    "detail-notice",   "product-picker",   "printable"}
            .contains(mode);
    const bool narrow = mode.endsWith(QLatin1String("-narrow"));
    StandInServer standIn;
    if (documents && !standIn.start()) {
        return 1;
    }
    CaptureServer server;
    server.body = mode == QLatin1String("update-optional")    ? offer(false)
                  : mode == QLatin1String("update-mandatory") ? offer(true)
                                                              : noUpdate;
    TestEnv env;
    env.preferences.setFlag(QString::fromLatin1(HomeShellState::tourFlag), true);
    ServerConfig config;
    config.baseUrl = QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(server.port()));
    config.caCertificates = StandInServer::caCertificates();
    if (documents) {
        config = standIn.config();
    }
    ApiClient api(env.tokens, env.preferences, config);
    if (documents) {
        runTask(api.login(mode == QLatin1String("documents-empty") ? QStringLiteral("viewer")
                                                                   : QStringLiteral("admin"),
                          mode == QLatin1String("documents-empty") ? QStringLiteral("viewer123")
                                                                   : QStringLiteral("admin123")));
    }
    if (mode == QLatin1String("printable")) {
        return printablePage(api, out);
    }
    QTemporaryDir folder;
    LocalDatabase database(folder.path());
    if (documents) {
        // A few local products for the editor's "Add product" menu.
        const char* products[][3] = {{"p-1", "Bar soap 800 g", "5700"},
                                     {"p-2", "Bottled water 500 ml", "900"},
                                     {"p-3", "Cooking oil 5 L", "34000"},
                                     {"p-4", "Sugar 1 kg", "4800"}};
        for (const auto& product : products) {
            runTask(database.upsertProduct(
                nlohmann::ordered_json{{"id", product[0]},
                                       {"name", product[1]},
                                       {"sku", std::string("SKU-") + product[0]},
                                       {"barcode", nullptr},
                                       {"selling_price", std::stod(product[2])},
                                       {"cost_price", 0.0},
                                       {"stock_quantity", 20.0},
                                       {"low_stock_level", 5.0},
                                       {"is_active", true},
                                       {"version", 1},
                                       {"updated_at", "2026-05-01T09:30:00.125Z"}}));
        }
    }
    SyncService sync(api, database, [] { return std::make_unique<Connectivity>(); });

    QQmlApplicationEngine engine;
    configureQmlEngine(engine);
    engine.rootContext()->setContextProperty(QStringLiteral("shotApi"), &api);
    engine.rootContext()->setContextProperty(QStringLiteral("shotDatabase"), &database);
    engine.rootContext()->setContextProperty(QStringLiteral("shotSync"), &sync);
    engine.rootContext()->setContextProperty(QStringLiteral("shotWidth"), narrow ? 420 : 1280);
    engine.rootContext()->setContextProperty(QStringLiteral("shotPreferences"),
                                             QVariant::fromValue(&env.preferences));
    engine.loadData(R"(
        import QtQuick
        import Ostrel
        AppWindow {
            width: shotWidth; height: 800; visible: true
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
        } else if (documents) {
            shell->setCurrentIndex(3);
        } else if (mode.startsWith(QLatin1String("tour-"))) {
            shell->chooseMenuEntry(QStringLiteral("tour"));
            for (int page = mode.mid(5).toInt(); page > 0; --page) {
                shell->tour()->advance();
            }
        }
    });
    // The documents area: its data has arrived by now; put it in the state to show.
    QTimer::singleShot(2500, &app, [&] {
        auto* documentsState =
            window->findChild<DocumentsPageState*>(QStringLiteral("documentsPageState"));
        if (!documents || !documentsState) {
            return;
        }
        if (mode == QLatin1String("documents-filter")) {
            documentsState->selectFilter(QStringLiteral("invoice"));
        } else if (mode == QLatin1String("documents-error")) {
            standIn.stop();
            documentsState->load();
        } else if (mode.startsWith(QLatin1String("editor")) ||
                   mode == QLatin1String("product-picker")) {
            documentsState->openCreator();
        } else if (mode.startsWith(QLatin1String("detail"))) {
            documentsState->openCard(1);
        }
    });
    QTimer::singleShot(4000, &app, [&] {
        auto* documentsState =
            window->findChild<DocumentsPageState*>(QStringLiteral("documentsPageState"));
        if (!documentsState) {
            return;
        }
        if (DocumentEditorPageState* editor = documentsState->editor()) {
            editor->setSelectedType(QStringLiteral("quotation"));
            editor->setCounterparty(
                QStringLiteral("Mirembe Guest House"), QStringLiteral("+256 701 000 385"),
                QStringLiteral("accounts@mirembe.example"), QStringLiteral("Ggaba Road, Kampala"));
            editor->lines()[0]->setDescription(QStringLiteral("Delivery within Kampala"));
            editor->lines()[0]->setUnitPrice(QStringLiteral("15000"));
            editor->addProduct(1);
            editor->lines()[1]->setQuantity(QStringLiteral("240"));
            editor->addProduct(0);
            editor->lines()[2]->setQuantity(QStringLiteral("60"));
            editor->setDiscount(QStringLiteral("5000"));
            editor->setNotes(QStringLiteral("Prices valid for 30 days."));
            if (mode == QLatin1String("product-picker")) {
                if (auto* chip = window->findChild<QQuickItem*>(QStringLiteral("addProductChip"))) {
                    QTest::mouseClick(window, Qt::LeftButton, {}, centreOf(chip));
                }
            }
        }
        if (DocumentDetailState* detail = documentsState->detail();
            detail && mode == QLatin1String("detail-notice")) {
            detail->showTopNotice(QString::fromLatin1(DocumentDetailState::printFailedMessage));
        }
    });
    QTimer::singleShot(documents ? 5500 : 2500, &app, [&] {
        const QImage image = window->grabWindow();
        app.exit(image.save(out) ? 0 : 1);
    });
    return app.exec();
}
