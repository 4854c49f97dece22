#include "app_theme.h"

namespace {
constexpr QRgb seedGreen = 0xFF087A52;
constexpr QRgb surfaceGrey = 0xFFF5F7F4;
constexpr QRgb inkColor = 0xFF17211B;
constexpr QRgb fieldOutline = 0xFFD9E1DC;

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(float(alpha));
    return color;
}
} // namespace

ThemeData AppTheme::buildLight() {
    ThemeData t;
    static_cast<ColorScheme&>(t) = lightSchemeFromSeed(QColor::fromRgba(seedGreen));
    t.surface = QColor::fromRgba(surfaceGrey);

    t.seed = QColor::fromRgba(seedGreen);
    t.ink = QColor::fromRgba(inkColor);
    t.background = QColor::fromRgba(surfaceGrey);
    t.materialGeneration = 3;
    t.fontFamily = QStringLiteral("Roboto");
    t.iconFontFamily = QStringLiteral("Material Icons");

    // Material's disabled state: content at 38 % and containers at 12 % of the text colour; the
    // scrim at 32 % behind modal dialogs and sheets.
    t.disabledContent = withAlpha(t.onSurface, 0.38);
    t.disabledContainer = withAlpha(t.onSurface, 0.12);
    t.backdrop = withAlpha(t.scrim, 0.32);

    // Flat app bar in the screen's own colour.
    t.appBarBackground = QColor::fromRgba(surfaceGrey);
    t.appBarForeground = QColor::fromRgba(inkColor);
    t.appBarElevation = 0;

    t.cardColor = Qt::white;
    t.cardElevation = 0;
    t.cardMargin = 0;
    t.cardRadius = 12;

    // Enabled and resting borders are the same light outline; focus and error follow the scheme.
    t.fieldFilled = true;
    t.fieldFill = Qt::white;
    t.fieldRadius = 14;
    t.fieldBorderWidth = 1;
    t.fieldBorderColor = QColor::fromRgba(fieldOutline);
    t.fieldEnabledBorderColor = QColor::fromRgba(fieldOutline);
    t.fieldFocusedBorderColor = t.primary;
    t.fieldFocusedBorderWidth = 2;
    t.fieldErrorBorderColor = t.error;
    t.fieldDisabledBorderColor = t.disabledContainer;
    t.fieldLabelFloats = true;
    t.fieldDense = false;
    t.fieldHeight = 56;
    return t;
}
