#pragma once

#include <QColor>

// The colour roles of a Material 3 light scheme. Derived from one seed colour through tonal
// palettes (see docs/theme.md for the derivation).
struct ColorScheme {
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh,
        surfaceContainerHighest;
    QColor outline, outlineVariant;
    QColor inverseSurface, onInverseSurface, inversePrimary;
    QColor shadow, scrim;
};

// A colour of the given CIELAB lightness (the Material "tone", 0-100), hue angle (degrees in
// CIE LCh(ab)) and chroma; the chroma is lowered as far as needed to stay inside sRGB.
QColor toneColor(double hueDegrees, double chroma, double tone);

// Hue angle (degrees) and chroma of a colour in CIE LCh(ab).
struct HueChroma {
    double hue;
    double chroma;
};
HueChroma hueChromaOf(const QColor& color);

// The light scheme of the seed: primary palette at the seed's hue, secondary and neutral
// palettes at low chroma, tertiary 60 degrees on, and the fixed red error palette.
// The scheme's surface is the palette's; the app theme replaces it.
ColorScheme lightSchemeFromSeed(const QColor& seed);
