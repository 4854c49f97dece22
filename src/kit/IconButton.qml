import QtQuick
import QtQuick.Templates as T
import Ostrel.Kit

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
    // The icon colour of the standard and outlined variants. By default it is the content colour
    // of the slot the button sits in when that offers one (the app bar's ink), otherwise the
    // scheme's on-surface-variant; set it to override (for example white on a dark notice).
    property color iconColor: _slotContentColor(parent)
    property real iconSize: 24

    readonly property var _t: AppTheme.light
    // Any slot may offer a content colour, so the slot is looked at without a type.
    function _slotContentColor(slot): color {
        return slot && slot.contentColor !== undefined ? slot.contentColor : _t.onSurfaceVariant;
    }
    readonly property color _contentColor: colors.content

    implicitWidth: 40
    implicitHeight: 40
    padding: 8
    hoverEnabled: true
    focusPolicy: Qt.TabFocus
    // A screen reader names it by its tooltip; a toggle (one with a selected icon) says whether
    // it is on.
    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    Accessible.checkable: selectedIconName !== ""
    Accessible.checked: selected
    // Qt 6.4's buttons ignore a screen reader's press; pressing is a click here.
    Accessible.onPressAction: if (enabled) clicked()

    ButtonColors {
        id: colors
        variant: control.variant
        enabled: control.enabled
        plainContent: control.selected ? control._t.primary : control.iconColor
    }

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
        objectName: "tooltip"
        text: control.tooltip
        visible: control.tooltip !== "" && (control.hovered || control.visualFocus)
    }
}
