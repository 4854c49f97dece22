// The app theme's fixed values and the colour scheme derived from the seed.

#include "kit/app_theme.h"
#include "kit/color_scheme.h"
#include "test_program.h"

#include <QtTest>
#include <cmath>

namespace {
// CIELAB lightness of a colour: the Material "tone".
double toneOf(const QColor& color) {
    // Undoes the sRGB transfer curve: a straight line for very dark channels, a power curve above.
    // The luminance weights hold only for linear light.
    auto linear = [](double c) {
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // Relative luminance. The weights add up to about 1, so white gives 1 and black gives 0.
    const double y = 0.2126729 * linear(color.redF()) + 0.7151522 * linear(color.greenF()) +
                     0.0721750 * linear(color.blueF());
    // The cube-root curve and the straight line meet at tone 8. White gives 116 - 16 = 100, black
    // gives 0.
    return y > 216.0 / 24389.0 ? 116.0 * std::cbrt(y) - 16.0 : y * 24389.0 / 27.0;
}

// Hue is an angle, so the shorter way round counts: 350 and 10 differ by 340 one way, and the
// result is 360 - 340 = 20.
double hueDistance(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}
} // namespace

class TestTheme : public QObject {
    Q_OBJECT

private slots:
    void fixedValues() {
        const ThemeData t = AppTheme::buildLight();
        // rgba() includes the alpha, so the leading FF also requires an opaque colour.
        QCOMPARE(t.seed.rgba(), 0xFF087A52u);
        QCOMPARE(t.surface.rgba(), 0xFFF5F7F4u);
        QCOMPARE(t.background.rgba(), 0xFFF5F7F4u);
        QCOMPARE(t.materialGeneration, 3);
        QCOMPARE(t.appBarBackground.rgba(), 0xFFF5F7F4u);
        QCOMPARE(t.appBarForeground.rgba(), 0xFF17211Bu);
        QCOMPARE(t.appBarElevation, 0);
        QCOMPARE(t.cardColor.rgba(), 0xFFFFFFFFu);
        QCOMPARE(t.cardElevation, 0);
        QCOMPARE(t.cardMargin, 0);
        QVERIFY(t.fieldFilled);
        QCOMPARE(t.fieldFill.rgba(), 0xFFFFFFFFu);
        QCOMPARE(t.fieldRadius, 14);
        QCOMPARE(t.fieldBorderWidth, 1);
        QCOMPARE(t.fieldBorderColor.rgba(), 0xFFD9E1DCu);
        QCOMPARE(t.fieldEnabledBorderColor, t.fieldBorderColor);
        QVERIFY(t.fieldLabelFloats);
        QVERIFY(!t.fieldDense);
        QCOMPARE(t.fieldHeight, 56);
    }

    // The shared state colours: Material's disabled opacities over the text colour, and the
    // scrim behind modal popups.
    void stateColours() {
        const ThemeData t = AppTheme::buildLight();
        // QColor::rgb() leaves the alpha out, which lets a translucent colour match its opaque
        // source. The alpha is compared separately, as a rounded share of 255: 0.38 * 255 = 96.9
        // gives 97.
        const auto sameRgb = [](const QColor& a, const QColor& b) {
            return a.rgb() == b.rgb();
        };
        QVERIFY(sameRgb(t.disabledContent, t.onSurface));
        QCOMPARE(t.disabledContent.alpha(), 97); // 38 %
        QVERIFY(sameRgb(t.disabledContainer, t.onSurface));
        QCOMPARE(t.disabledContainer.alpha(), 31); // 12 %
        QCOMPARE(t.fieldDisabledBorderColor, t.disabledContainer);
        QVERIFY(sameRgb(t.backdrop, t.scrim));
        QCOMPARE(t.backdrop.alpha(), 82); // 32 %
    }

    // Each role sits at its tone of the palette and the palettes keep the seed's hue.
    void schemeTones_data() {
        QTest::addColumn<QColor>("color");
        QTest::addColumn<double>("tone");
        // False where the hue is not compared with the seed: error has a test of its own for being
        // red, and onPrimary at tone 100 is white, which has no meaningful hue.
        QTest::addColumn<bool>("seedHue");
        const ColorScheme s = lightSchemeFromSeed(QColor::fromRgba(0xFF087A52));
        QTest::newRow("primary") << s.primary << 40.0 << true;
        QTest::newRow("primaryContainer") << s.primaryContainer << 90.0 << true;
        QTest::newRow("onPrimaryContainer") << s.onPrimaryContainer << 10.0 << true;
        QTest::newRow("secondaryContainer") << s.secondaryContainer << 90.0 << true;
        QTest::newRow("outline") << s.outline << 50.0 << true;
        QTest::newRow("surfaceContainer") << s.surfaceContainer << 94.0 << false;
        QTest::newRow("error") << s.error << 40.0 << false;
        QTest::newRow("onPrimary") << s.onPrimary << 100.0 << false;
    }
    void schemeTones() {
        QFETCH(QColor, color);
        QFETCH(double, tone);
        QFETCH(bool, seedHue);
        // The tone is measured with this file's own formula. Within one unit counts as met, so
        // primary may lie between 39 and 41.
        QVERIFY2(std::abs(toneOf(color) - tone) < 1.0, qPrintable(color.name()));
        if (seedHue) {
            // The seed's hue is measured by the same function as the role's, so the two are on one
            // scale.
            const double seed = hueChromaOf(QColor::fromRgba(0xFF087A52)).hue;
            QVERIFY2(hueDistance(hueChromaOf(color).hue, seed) < 4.0, qPrintable(color.name()));
        }
    }

    void errorPaletteIsRed() {
        const ColorScheme s = lightSchemeFromSeed(QColor::fromRgba(0xFF087A52));
        // The bounds accept a range of reds, not one exact value.
        QVERIFY(s.error.red() > 150 && s.error.green() < 60 && s.error.blue() < 60);
    }

    // Out-of-gamut requests are clipped in chroma, never in tone or hue.
    void toneColorStaysInGamut() {
        for (double tone : {5.0, 40.0, 95.0}) {
            // Hue 140 with chroma 200 lies far outside what sRGB can show, at the dark, middle and
            // light tone alike. The colour that comes back must still measure at the requested
            // tone and hue.
            const QColor c = toneColor(140.0, 200.0, tone);
            QVERIFY2(std::abs(toneOf(c) - tone) < 1.0, qPrintable(c.name()));
            QVERIFY(hueDistance(hueChromaOf(c).hue, 140.0) < 4.0);
        }
    }
};

OSTREL_TEST_MAIN(TestTheme)
#include "tst_theme.moc"
