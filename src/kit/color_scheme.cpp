/*
 * Derives a full light colour scheme from one seed colour. The seed goes from sRGB through linear
 * light and XYZ to Lab, where its hue and chroma are measured; each palette then keeps a hue and
 * chroma and varies only the tone. toneColor makes the way back to 8-bit sRGB, giving up chroma
 * where the screen cannot show it. The functions share no mutable state, so the same seed gives
 * the same scheme.
 */
#include "color_scheme.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace {

// D65 reference white of CIE XYZ.
constexpr double whiteX = 0.95047;
constexpr double whiteY = 1.0;
constexpr double whiteZ = 1.08883;

// The XYZ matrix holds only for linear light, so the sRGB curve is undone first. Channels run from
// 0 to 1.
double toLinear(double c) {
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double fromLinear(double c) {
    return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1.0 / 2.4) - 0.055;
}

// The straight segment near black avoids the cube root's infinite slope at 0. For t = 0 it gives
// 16/116, which labOf turns into lightness 0.
double labF(double t) {
    constexpr double e = 216.0 / 24389.0;
    constexpr double k = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (k * t + 16.0) / 116.0;
}

double labFInverse(double f) {
    constexpr double e = 216.0 / 24389.0;
    constexpr double k = 24389.0 / 27.0;
    const double cube = f * f * f;
    // Testing the cube rather than f lets the same threshold serve both directions. Lightness 0
    // gives f = 16/116, whose cube of about 0.0026 is below 0.0089, so the linear branch returns
    // 0.
    return cube > e ? cube : (116.0 * f - 16.0) / k;
}

struct Lab {
    double l, a, b;
};

// Alpha is ignored.
Lab labOf(const QColor& color) {
    const double r = toLinear(color.redF());
    const double g = toLinear(color.greenF());
    const double b = toLinear(color.blueF());
    const double x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b;
    const double y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b;
    const double z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b;
    const double fx = labF(x / whiteX);
    const double fy = labF(y / whiteY);
    const double fz = labF(z / whiteZ);
    return {116.0 * fy - 16.0, 500.0 * (fx - fy), 200.0 * (fy - fz)};
}

// Linear sRGB of a Lab colour; components may fall outside 0..1 when it is out of gamut.
std::array<double, 3> linearRgbOf(const Lab& lab) {
    const double fy = (lab.l + 16.0) / 116.0;
    const double fx = fy + lab.a / 500.0;
    const double fz = fy - lab.b / 200.0;
    const double x = labFInverse(fx) * whiteX;
    const double y = labFInverse(fy) * whiteY;
    const double z = labFInverse(fz) * whiteZ;
    return {3.2404542 * x - 1.5371385 * y - 0.4985314 * z,
            -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
            0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
}

bool inGamut(const std::array<double, 3>& rgb) {
    // Absorbs rounding in the matrix constants: pure white comes out with red at about 1.00000006.
    constexpr double slack = 1e-7;
    return std::all_of(rgb.begin(), rgb.end(),
                       [](double c) { return c >= -slack && c <= 1.0 + slack; });
}

Lab labFromLch(double tone, double chroma, double hueDegrees) {
    const double h = hueDegrees * std::numbers::pi / 180.0;
    return {tone, chroma * std::cos(h), chroma * std::sin(h)};
}

// A tonal palette: one hue and chroma, any tone.
struct Palette {
    // This is the wanted chroma; toneColor may lower it separately for each tone.
    double hue;
    double chroma;
    QColor operator()(double tone) const { return toneColor(hue, chroma, tone); }
};

} // namespace

QColor toneColor(double hueDegrees, double chroma, double tone) {
    // Bisect on the chroma: the highest one (up to the wanted) that sRGB can show at this tone.
    double low = 0.0;
    double high = chroma;
    if (!inGamut(linearRgbOf(labFromLch(tone, high, hueDegrees)))) {
        // low starts at grey and moves only to chromas that fit, while high stays at one that does
        // not. Forty halvings shrink the gap far below one 8-bit step.
        for (int i = 0; i < 40; ++i) {
            const double mid = (low + high) / 2.0;
            if (inGamut(linearRgbOf(labFromLch(tone, mid, hueDegrees))))
                low = mid;
            else
                high = mid;
        }
        // low is the side known to fit; high may still lie just outside.
        high = low;
    }
    const auto rgb = linearRgbOf(labFromLch(tone, high, hueDegrees));
    auto channel = [](double c) {
        return std::clamp(
            static_cast<int>(std::lround(fromLinear(std::clamp(c, 0.0, 1.0)) * 255.0)), 0, 255);
    };
    return QColor(channel(rgb[0]), channel(rgb[1]), channel(rgb[2]));
}

HueChroma hueChromaOf(const QColor& color) {
    const Lab lab = labOf(color);
    double hue = std::atan2(lab.b, lab.a) * 180.0 / std::numbers::pi;
    // atan2 gives -180 to 180 degrees, so -90 becomes 270.
    if (hue < 0)
        hue += 360.0;
    return {hue, std::hypot(lab.a, lab.b)};
}

ColorScheme lightSchemeFromSeed(const QColor& seed) {
    const HueChroma source = hueChromaOf(seed);
    // A dull seed is raised to chroma 48 so that primary still reads as a colour; a seed at 60
    // keeps its 60.
    const Palette p{source.hue, std::max(source.chroma, 48.0)};
    const Palette s{source.hue, 16.0};
    // The remainder wraps the hue: 330 + 60 = 390 becomes 30.
    const Palette t{std::fmod(source.hue + 60.0, 360.0), 24.0};
    const Palette n{source.hue, 4.0};
    const Palette nv{source.hue, 8.0};
    // The error palette is fixed: the hue and chroma of Material's error red 0xBA1A1A.
    const HueChroma red = hueChromaOf(QColor(0xBA, 0x1A, 0x1A));
    const Palette e{red.hue, red.chroma};

    ColorScheme c;
    // Each colour and its "on" partner lie at least 60 tones apart, as 40 and 100 or 90 and 10, so
    // text contrast comes from lightness and holds for any seed hue.
    c.primary = p(40);
    c.onPrimary = p(100);
    c.primaryContainer = p(90);
    c.onPrimaryContainer = p(10);
    c.secondary = s(40);
    c.onSecondary = s(100);
    c.secondaryContainer = s(90);
    c.onSecondaryContainer = s(10);
    c.tertiary = t(40);
    c.onTertiary = t(100);
    c.tertiaryContainer = t(90);
    c.onTertiaryContainer = t(10);
    c.error = e(40);
    c.onError = e(100);
    c.errorContainer = e(90);
    c.onErrorContainer = e(10);
    c.surface = n(98);
    c.onSurface = n(10);
    c.surfaceVariant = nv(90);
    c.onSurfaceVariant = nv(30);
    c.surfaceContainerLowest = n(100);
    c.surfaceContainerLow = n(96);
    c.surfaceContainer = n(94);
    c.surfaceContainerHigh = n(92);
    c.surfaceContainerHighest = n(90);
    c.outline = nv(50);
    c.outlineVariant = nv(80);
    c.inverseSurface = n(20);
    c.onInverseSurface = n(95);
    c.inversePrimary = p(80);
    c.shadow = n(0);
    c.scrim = n(0);
    return c;
}
