pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material.impl
import Ostrel.Kit

// An extended floating action button: a 56-pixel rounded box in the primary container colour
// with a soft shadow, an icon and a label. Its owner places it (typically bottom right, 16 in).
T.Button {
    id: control

    property string iconName

    readonly property var _t: AppTheme.light

    implicitHeight: 56
    implicitWidth: row.implicitWidth + 32
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: text
    // Qt 6.4's buttons ignore a screen reader's press; pressing is a click here.
    Accessible.onPressAction: if (enabled) clicked()
    font.family: _t.fontFamily
    font.pixelSize: 14
    font.weight: Font.Medium
    font.capitalization: Font.MixedCase

    contentItem: Item {
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 12
            AppIcon {
                visible: control.iconName !== ""
                name: control.iconName
                color: control._t.onPrimaryContainer
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: control.text
                textFormat: Text.PlainText
                font: control.font
                color: control._t.onPrimaryContainer
                anchors.verticalCenter: parent.verticalCenter
            }
        }
    }

    background: Rectangle {
        radius: 16
        color: control._t.primaryContainer
        layer.enabled: true
        layer.effect: ElevationEffect { elevation: control.pressed ? 6 : 3 }
        StateLayer {
            anchors.fill: parent
            radius: parent.radius
            color: control._t.onPrimaryContainer
            hovered: control.hovered
            pressed: control.pressed
        }
    }
}
