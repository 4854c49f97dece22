// Renders one QML page of the app inside the themed window at a given size and saves a PNG.
// Used by scripts/screenshots.sh under Xvfb, where the window is drawn with OpenGL.
//
//   ostrel_screenshot <page-url> <width>x<height> <out.png> [popup-to-open]

#include "app/qml_engine_setup.h"
#include "kit/fonts.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        std::fprintf(stderr, "usage: %s <page-url> <W>x<H> <out.png> [open]\n", argv[0]);
        return 2;
    }
    const QString page = args[1];
    const QStringList size = args[2].split(QLatin1Char('x'));
    const QString out = args[3];
    const QString open = args.size() > 4 ? args[4] : QString();

    QQuickStyle::setStyle(QStringLiteral("Material"));
    registerBundledFonts();

    QQmlApplicationEngine engine;
    configureQmlEngine(engine);
    engine.rootContext()->setContextProperty(QStringLiteral("shotPage"), page);
    engine.rootContext()->setContextProperty(QStringLiteral("shotOpen"), open);
    const QString frame = QStringLiteral(R"(
        import QtQuick
        import Ostrel
        AppWindow {
            width: %1; height: %2; visible: true
            Loader {
                id: loader
                anchors.fill: parent
                source: shotPage
                onLoaded: if (shotOpen !== "" && item.openDemo) item.openDemo(shotOpen)
            }
        })")
                              .arg(size.value(0), size.value(1));
    engine.loadData(frame.toUtf8(), QUrl(QStringLiteral("qrc:/shot/Frame.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());

    // Let animations (popup transitions, ripples) settle before grabbing.
    QTimer::singleShot(1500, &app, [&] {
        const QImage image = window->grabWindow();
        app.exit(image.save(out) ? 0 : 1);
    });
    return app.exec();
}
