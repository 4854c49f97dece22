#include "qml_engine_setup.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The QML modules are static libraries: each plug-in is imported here, once, so every program
// that sets up an engine (the app, the tests, the tools) finds them all.
Q_IMPORT_QML_PLUGIN(OstrelPlugin)
Q_IMPORT_QML_PLUGIN(OstrelShellPlugin)
Q_IMPORT_QML_PLUGIN(OstrelFeaturesPlugin)
Q_IMPORT_QML_PLUGIN(OstrelServicesPlugin)
Q_IMPORT_QML_PLUGIN(OstrelKitPlugin)

void configureQmlEngine(QQmlEngine& engine) {
    engine.addImportPath(QStringLiteral("qrc:/"));
}
