import QtQuick
import QtQuick.Templates as T
import Ostrel.Kit

// The common button of the kit: a 40-pixel pill with a label and an optional leading icon.
// Use it through FilledButton, TonalButton, OutlinedButton or TextButton.
T.Button {
    id: control

    // "filled", "tonal", "outlined" or "text"
    property string variant: "filled"
    // Ligature name of a leading icon; none when empty.
    property string iconName
    // While busy the button is disabled and shows a small progress circle instead of its label,
    // whatever its `enabled` says: a second press must not start the action twice.
    property bool busy: false
    // Tooltip shown on hover; none when empty.
    property string tooltip
    // The content colour of the variants without a container (a text button on a dark surface).
    property color plainContentColor: _t.primary

    readonly property var _t: AppTheme.light
    readonly property color _contentColor: colors.content
    // A binding rather than a plain `true`, so the busy guard below restores a binding.
    readonly property bool _enabledByDefault: true

    enabled: _enabledByDefault
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.description: tooltip
    // Qt 6.4's buttons ignore a screen reader's press; pressing is a click here.
    Accessible.onPressAction: if (enabled) clicked()
    implicitHeight: 40
    implicitWidth: Math.max(64, implicitContentWidth + leftPadding + rightPadding)
    leftPadding: variant === "text" ? 12 : (iconName !== "" ? 16 : 24)
    rightPadding: variant === "text" ? 12 : 24
    font.family: _t.fontFamily
    font.pixelSize: 14
    font.weight: Font.Medium
    font.capitalization: Font.MixedCase
    hoverEnabled: true

    // Busy wins over any `enabled` a screen sets; the screen's own binding or value comes back
    // when busy ends.
    Binding {
        target: control
        property: "enabled"
        value: false
        when: control.busy
        restoreMode: Binding.RestoreBindingOrValue
    }

    ButtonColors {
        id: colors
        variant: control.variant
        enabled: control.enabled
        plainContent: control.plainContentColor
    }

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
                textFormat: Text.PlainText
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
        objectName: "buttonBackground"
        implicitHeight: 40
        // Material 3 buttons are pills; earlier generations had small rounded corners.
        radius: control._t.materialGeneration >= 3 ? height / 2 : 4
        color: colors.container
        border.width: colors.borderWidth
        border.color: colors.border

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
