import QtQuick
import Ostrel.Kit

// One glyph of the bundled Material Icons font, chosen by its ligature name ("person", "lock").
Text {
    property string name
    property real size: 24

    width: size
    height: size
    text: name
    color: AppTheme.light.ink
    font.family: AppTheme.light.iconFontFamily
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
