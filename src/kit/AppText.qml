import QtQuick
import Ostrel.Kit

// Text in one of the Material 3 type-scale styles, in the theme's ink colour by default.
Text {
    id: root

    // displaySmall, headlineLarge, headlineMedium, headlineSmall, titleLarge, titleMedium,
    // titleSmall, bodyLarge, bodyMedium, bodySmall, labelLarge, labelMedium, labelSmall
    property string textStyle: "bodyMedium"

    readonly property var _scale: ({
        displaySmall: [36, Font.Normal], headlineLarge: [32, Font.Normal],
        headlineMedium: [28, Font.Normal], headlineSmall: [24, Font.Normal],
        titleLarge: [22, Font.Normal], titleMedium: [16, Font.Medium], titleSmall: [14, Font.Medium],
        bodyLarge: [16, Font.Normal], bodyMedium: [14, Font.Normal], bodySmall: [12, Font.Normal],
        labelLarge: [14, Font.Medium], labelMedium: [12, Font.Medium], labelSmall: [11, Font.Medium]
    })
    readonly property var _style: _scale[textStyle] || _scale.bodyMedium

    color: AppTheme.light.ink
    font.family: AppTheme.light.fontFamily
    font.pixelSize: _style[0]
    font.weight: _style[1]
    wrapMode: Text.Wrap
    // Shown as given: names, codes and messages come from the shop's data and the server, and a
    // name that looks like markup must read as typed (and never fetch an image or make a link).
    // Text meant as markup sets StyledText itself.
    textFormat: Text.PlainText
    // A screen reader reads it as static text; marked-up text without its tags.
    Accessible.role: Accessible.StaticText
    Accessible.name: textFormat === Text.StyledText || textFormat === Text.RichText
                     ? text.replace(/<[^>]*>/g, "") : text
}
