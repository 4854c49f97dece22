/*
 * Hands QML the look of the app as one value made of constant properties, read through a
 * singleton. AppTheme::buildLight fills a ThemeData in layers: the ColorScheme base is derived
 * from the seed colour, fixed colours and sizes are laid over it, and some entries are copied or
 * faded from the scheme. No signal reports a change, so a theme switched at run time would need a
 * notifying property in place of the constant one.
 */
#pragma once

#include "color_scheme.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// The whole look of the app as values: the colour scheme and the defaults of app bars, cards
// and text fields. The UI kit reads it; screens add only their own accents.
struct ThemeData : ColorScheme {
    // ColorScheme is a plain struct without meta-object data, so QML sees its inherited colours
    // only because they are declared again as properties below. A new colour role needs both a
    // member there and a property here.
    Q_GADGET
    QML_VALUE_TYPE(themeData)
    QML_UNCREATABLE("Read it from AppTheme.light")

    // Colour scheme (Material 3 roles).
    Q_PROPERTY(QColor primary MEMBER primary CONSTANT)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary CONSTANT)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer CONSTANT)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer CONSTANT)
    Q_PROPERTY(QColor secondary MEMBER secondary CONSTANT)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary CONSTANT)
    Q_PROPERTY(QColor secondaryContainer MEMBER secondaryContainer CONSTANT)
    Q_PROPERTY(QColor onSecondaryContainer MEMBER onSecondaryContainer CONSTANT)
    Q_PROPERTY(QColor tertiary MEMBER tertiary CONSTANT)
    Q_PROPERTY(QColor onTertiary MEMBER onTertiary CONSTANT)
    Q_PROPERTY(QColor tertiaryContainer MEMBER tertiaryContainer CONSTANT)
    Q_PROPERTY(QColor onTertiaryContainer MEMBER onTertiaryContainer CONSTANT)
    Q_PROPERTY(QColor error MEMBER error CONSTANT)
    Q_PROPERTY(QColor onError MEMBER onError CONSTANT)
    Q_PROPERTY(QColor errorContainer MEMBER errorContainer CONSTANT)
    Q_PROPERTY(QColor onErrorContainer MEMBER onErrorContainer CONSTANT)
    Q_PROPERTY(QColor surface MEMBER surface CONSTANT)
    Q_PROPERTY(QColor onSurface MEMBER onSurface CONSTANT)
    Q_PROPERTY(QColor surfaceVariant MEMBER surfaceVariant CONSTANT)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant CONSTANT)
    Q_PROPERTY(QColor surfaceContainerLowest MEMBER surfaceContainerLowest CONSTANT)
    Q_PROPERTY(QColor surfaceContainerLow MEMBER surfaceContainerLow CONSTANT)
    Q_PROPERTY(QColor surfaceContainer MEMBER surfaceContainer CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHigh MEMBER surfaceContainerHigh CONSTANT)
    Q_PROPERTY(QColor surfaceContainerHighest MEMBER surfaceContainerHighest CONSTANT)
    Q_PROPERTY(QColor outline MEMBER outline CONSTANT)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant CONSTANT)
    Q_PROPERTY(QColor inverseSurface MEMBER inverseSurface CONSTANT)
    Q_PROPERTY(QColor onInverseSurface MEMBER onInverseSurface CONSTANT)
    Q_PROPERTY(QColor inversePrimary MEMBER inversePrimary CONSTANT)
    Q_PROPERTY(QColor shadow MEMBER shadow CONSTANT)
    Q_PROPERTY(QColor scrim MEMBER scrim CONSTANT)

    // Brand and screen.
    Q_PROPERTY(QColor seed MEMBER seed CONSTANT)
    Q_PROPERTY(QColor ink MEMBER ink CONSTANT)
    Q_PROPERTY(QColor background MEMBER background CONSTANT)
    Q_PROPERTY(int materialGeneration MEMBER materialGeneration CONSTANT)
    Q_PROPERTY(QString fontFamily MEMBER fontFamily CONSTANT)
    Q_PROPERTY(QString iconFontFamily MEMBER iconFontFamily CONSTANT)

    // States shared by every control: disabled content and containers, the modal backdrop.
    Q_PROPERTY(QColor disabledContent MEMBER disabledContent CONSTANT)
    Q_PROPERTY(QColor disabledContainer MEMBER disabledContainer CONSTANT)
    Q_PROPERTY(QColor backdrop MEMBER backdrop CONSTANT)

    // App bar.
    Q_PROPERTY(QColor appBarBackground MEMBER appBarBackground CONSTANT)
    Q_PROPERTY(QColor appBarForeground MEMBER appBarForeground CONSTANT)
    Q_PROPERTY(int appBarElevation MEMBER appBarElevation CONSTANT)

    // Card.
    Q_PROPERTY(QColor cardColor MEMBER cardColor CONSTANT)
    Q_PROPERTY(int cardElevation MEMBER cardElevation CONSTANT)
    Q_PROPERTY(int cardMargin MEMBER cardMargin CONSTANT)
    Q_PROPERTY(int cardRadius MEMBER cardRadius CONSTANT)

    // Text field.
    Q_PROPERTY(bool fieldFilled MEMBER fieldFilled CONSTANT)
    Q_PROPERTY(QColor fieldFill MEMBER fieldFill CONSTANT)
    Q_PROPERTY(int fieldRadius MEMBER fieldRadius CONSTANT)
    Q_PROPERTY(int fieldBorderWidth MEMBER fieldBorderWidth CONSTANT)
    Q_PROPERTY(QColor fieldBorderColor MEMBER fieldBorderColor CONSTANT)
    Q_PROPERTY(QColor fieldEnabledBorderColor MEMBER fieldEnabledBorderColor CONSTANT)
    Q_PROPERTY(QColor fieldFocusedBorderColor MEMBER fieldFocusedBorderColor CONSTANT)
    Q_PROPERTY(int fieldFocusedBorderWidth MEMBER fieldFocusedBorderWidth CONSTANT)
    Q_PROPERTY(QColor fieldErrorBorderColor MEMBER fieldErrorBorderColor CONSTANT)
    Q_PROPERTY(QColor fieldDisabledBorderColor MEMBER fieldDisabledBorderColor CONSTANT)
    Q_PROPERTY(bool fieldLabelFloats MEMBER fieldLabelFloats CONSTANT)
    Q_PROPERTY(bool fieldDense MEMBER fieldDense CONSTANT)
    Q_PROPERTY(int fieldHeight MEMBER fieldHeight CONSTANT)

public:
    // Colours start out as invalid QColor values until buildLight assigns them. The seed drives
    // the derived scheme, while ink and background are fixed, so a new seed leaves those two as
    // they are.
    QColor seed, ink, background;
    // buildLight assigns this and the other non-colour defaults below again, so changing a number
    // only here does not alter AppTheme.light.
    int materialGeneration = 3;
    // These are family names, not file names; registerBundledFonts loads the files that provide
    // them.
    QString fontFamily, iconFontFamily;

    // All three are translucent, so the colour seen depends on what lies beneath. The disabled
    // field border reuses disabledContainer.
    QColor disabledContent, disabledContainer, backdrop;

    // The bar's background is the same grey as surface and background, so at elevation 0 nothing
    // here sets it apart from the page.
    QColor appBarBackground, appBarForeground;
    int appBarElevation = 0;

    // With elevation 0, only the white against the grey page marks a card's edge.
    QColor cardColor;
    int cardElevation = 0;
    int cardMargin = 0;
    int cardRadius = 12;

    bool fieldFilled = true;
    QColor fieldFill;
    int fieldRadius = 14;
    int fieldBorderWidth = 1;
    QColor fieldBorderColor, fieldEnabledBorderColor, fieldFocusedBorderColor;
    // Focus widens the border from 1 to 2 as well as recolouring it, so the state does not rest on
    // colour alone.
    int fieldFocusedBorderWidth = 2;
    QColor fieldErrorBorderColor, fieldDisabledBorderColor;
    bool fieldLabelFloats = true;
    bool fieldDense = false;
    int fieldHeight = 56;
};

// The one theme of the app. `light` holds no state: it is built anew each time it is read.
class AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(ThemeData light READ light CONSTANT)

public:
    using QObject::QObject;

    // The scheme has to be filled first, because the disabled, backdrop, focus and error colours
    // are read from it. It also overwrites every role, so the app's own surface grey must be set
    // after it.
    static ThemeData buildLight();
    // Each read repeats the whole palette derivation, including the chroma searches, so code that
    // needs many values does better to keep one copy.
    ThemeData light() const { return buildLight(); }
};
