#include "qml_engine_setup.h"

#include <QQmlEngine>

void configureQmlEngine(QQmlEngine& engine) {
    engine.addImportPath(QStringLiteral("qrc:/"));
}
