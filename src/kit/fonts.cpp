#include "fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QResource>
#include <QString>

namespace {

// The font's bytes where the program holds them (the resource is stored uncompressed), not a copy:
// the font database keeps what it is given for as long as the application runs.
QByteArray fontData(const QString& path) {
    const QResource resource(path);
    if (!resource.isValid()) {
        return {};
    }
    if (resource.compressionAlgorithm() != QResource::NoCompression) {
        return resource.uncompressedData();
    }
    return QByteArray::fromRawData(reinterpret_cast<const char*>(resource.data()),
                                   qsizetype(resource.size()));
}

} // namespace

bool registerBundledFonts() {
    static const char* const files[] = {
        "Roboto-Regular.ttf", "Roboto-Medium.ttf",         "Roboto-Bold.ttf",
        "Roboto-Black.ttf",   "MaterialIcons-Regular.ttf",
    };
    bool allLoaded = true;
    for (const char* file : files) {
        const QString path = QStringLiteral(":/Ostrel/Kit/fonts/") + QLatin1String(file);
        if (QFontDatabase::addApplicationFontFromData(fontData(path)) < 0)
            allLoaded = false;
    }
    QFont font = QGuiApplication::font();
    font.setFamily(QStringLiteral("Roboto"));
    QGuiApplication::setFont(font);
    return allLoaded;
}
