import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material
import Ostrel

// The common button of the kit: a 40-pixel pill with a label and an optional leading icon.
// Use it through FilledButton, TonalButton, OutlinedButton or TextButton.
T.Button {
    id: control

    // "filled", "tonal", "outlined" or "text"
    property string variant: "filled"
    // Ligature name of a leading icon; none when empty.
    property string iconName
    // While busy the button is disabled and shows a small progress circle instead of its label.
    property bool busy: false
    // Tooltip shown on hover; none when empty.
    property string tooltip

    readonly property var _t: AppTheme.light
    readonly property bool _filled: variant === "filled"
    readonly property bool _tonal: variant === "tonal"
    readonly property color _contentColor: !enabled ? Qt.rgba(_t.onSurface.r, _t.onSurface.g, _t.onSurface.b, 0.38)
                                        : _filled ? _t.onPrimary
                                        : _tonal ? _t.onSecondaryContainer
                                        : _t.primary

    enabled: !busy
    implicitHeight: 40
    implicitWidth: Math.max(64, implicitContentWidth + leftPadding + rightPadding)
    leftPadding: variant === "text" ? 12 : (iconName !== "" ? 16 : 24)
    rightPadding: variant === "text" ? 12 : 24
    font.family: _t.fontFamily
    font.pixelSize: 14
    font.weight: Font.Medium
    font.capitalization: Font.MixedCase
    hoverEnabled: true

    contentItem: Item {
        implicitWidth: control.busy ? 20 : row.implicitWidth
        implicitHeight: 20

        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            visible: !control.busy

            AppIcon {
                visible: control.iconName !== ""
                name: control.iconName
                size: 18
                color: control._contentColor
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: control.text
                font: control.font
                color: control._contentColor
                elide: Text.ElideRight
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        CircularProgress {
            anchors.centerIn: parent
            visible: control.busy
            size: 20
            color: control._contentColor
        }
    }

    background: Rectangle {
        implicitHeight: 40
        radius: height / 2
        color: !control.enabled ? (control._filled || control._tonal
                                   ? Qt.rgba(control._t.onSurface.r, control._t.onSurface.g, control._t.onSurface.b, 0.12)
                                   : "transparent")
             : control._filled ? control._t.primary
             : control._tonal ? control._t.secondaryContainer
             : "transparent"
        border.width: control.variant === "outlined" ? 1 : 0
        border.color: control.enabled ? control._t.outline
                                      : Qt.rgba(control._t.onSurface.r, control._t.onSurface.g, control._t.onSurface.b, 0.12)

        StateLayer {
            anchors.fill: parent
            radius: parent.radius
            color: control._contentColor
            hovered: control.hovered
            pressed: control.pressed
            visible: control.enabled
        }
    }

    AppToolTip {
        text: control.tooltip
        visible: control.tooltip !== "" && control.hovered
    }
}
