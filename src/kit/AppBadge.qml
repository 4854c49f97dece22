import QtQuick
import Ostrel.Kit

// A small pill with a text. "solid": white text on `color` (a count on an icon); "soft": bold text
// in `color` on the same colour at 10 % (a status such as "Low stock" or "PAID").
Item {
    id: badge

    property string text
    property color color: AppTheme.light.error
    property string variant: "solid"

    readonly property bool _soft: variant === "soft"

    implicitHeight: _soft ? 22 : 16
    implicitWidth: Math.max(implicitHeight, label.implicitWidth + (_soft ? 16 : 8))
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: badge._soft ? Qt.rgba(badge.color.r, badge.color.g, badge.color.b, 0.10) : badge.color
    }
    Text {
        id: label
        anchors.centerIn: parent
        text: badge.text
        textFormat: Text.PlainText
        color: badge._soft ? badge.color : AppTheme.light.onError
        font.family: AppTheme.light.fontFamily
        font.pixelSize: 11
        font.weight: badge._soft ? Font.Black : Font.Medium
    }
}
