#include "fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QString>

bool registerBundledFonts() {
    static const char* const files[] = {
        "Roboto-Regular.ttf", "Roboto-Medium.ttf",         "Roboto-Bold.ttf",
        "Roboto-Black.ttf",   "MaterialIcons-Regular.ttf",
    };
    bool allLoaded = true;
    for (const char* file : files) {
        const QString path = QStringLiteral(":/Ostrel/Kit/fonts/") + QLatin1String(file);
        if (QFontDatabase::addApplicationFont(path) < 0)
            allLoaded = false;
    }
    QFont font = QGuiApplication::font();
    font.setFamily(QStringLiteral("Roboto"));
    QGuiApplication::setFont(font);
    return allLoaded;
}
