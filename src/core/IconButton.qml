import QtQuick
import QtQuick.Templates as T
import Ostrel

// A round 40-pixel icon button with an optional tooltip. A toggle shows `selectedIconName`
// while `selected`.
T.Button {
    id: control

    // "standard", "filled", "tonal" or "outlined"
    property string variant: "standard"
    property string iconName
    property string selectedIconName
    property bool selected: false
    property string tooltip
    // Overrides the icon colour of the standard variant (for example white on a dark notice).
    property color iconColor: _t.onSurfaceVariant
    property real iconSize: 24

    readonly property var _t: AppTheme.light
    readonly property color _disabledColor: Qt.rgba(_t.onSurface.r, _t.onSurface.g, _t.onSurface.b, 0.38)
    readonly property color _contentColor: !enabled ? _disabledColor
                                        : variant === "filled" ? _t.onPrimary
                                        : variant === "tonal" ? _t.onSecondaryContainer
                                        : selected ? _t.primary
                                        : iconColor

    implicitWidth: 40
    implicitHeight: 40
    padding: 8
    hoverEnabled: true
    focusPolicy: Qt.TabFocus

    contentItem: AppIcon {
        name: control.selected && control.selectedIconName !== "" ? control.selectedIconName
                                                                   : control.iconName
        size: control.iconSize
        color: control._contentColor
    }

    background: Rectangle {
        implicitWidth: 40
        implicitHeight: 40
        radius: width / 2
        color: control.variant === "filled" ? (control.enabled ? control._t.primary : Qt.rgba(control._t.onSurface.r, control._t.onSurface.g, control._t.onSurface.b, 0.12))
             : control.variant === "tonal" ? (control.enabled ? control._t.secondaryContainer : Qt.rgba(control._t.onSurface.r, control._t.onSurface.g, control._t.onSurface.b, 0.12))
             : "transparent"
        border.width: control.variant === "outlined" ? 1 : 0
        border.color: control._t.outline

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
        objectName: "tooltip"
        text: control.tooltip
        visible: control.tooltip !== "" && (control.hovered || control.visualFocus)
    }
}
