import QtQuick
import QtQuick.Templates as T
import Ostrel.Kit

// A 32-pixel chip with a label, an optional leading icon and trailing icon. `selected` is set by
// its owner (FilterChip adds the check mark); a press only emits clicked().
T.AbstractButton {
    id: control

    property string iconName
    property string trailingIconName
    property bool selected: false
    property bool showCheckmark: false
    property string tooltip

    readonly property var _t: AppTheme.light
    readonly property color _contentColor: !enabled ? _t.disabledContent
                                        : selected ? _t.onSecondaryContainer : _t.onSurfaceVariant
    readonly property string _leading: selected && showCheckmark ? "check" : iconName

    implicitHeight: 32
    implicitWidth: row.implicitWidth + leftPadding + rightPadding
    leftPadding: _leading !== "" ? 8 : 16
    rightPadding: trailingIconName !== "" ? 8 : 16
    hoverEnabled: true
    Accessible.role: Accessible.Button
    Accessible.name: text !== "" ? text : tooltip
    Accessible.description: text !== "" && tooltip !== text ? tooltip : ""
    Accessible.checkable: showCheckmark
    Accessible.checked: selected
    // Qt 6.4's buttons ignore a screen reader's press; pressing is a click here.
    Accessible.onPressAction: if (enabled) clicked()
    font.family: _t.fontFamily
    font.pixelSize: 14
    font.weight: Font.Medium
    font.capitalization: Font.MixedCase

    contentItem: Item {}

    Row {
        id: row
        x: control.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        spacing: 8
        AppIcon {
            visible: control._leading !== ""
            name: control._leading
            size: 18
            color: control.selected ? control._t.onSecondaryContainer : control._t.primary
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            text: control.text
            textFormat: Text.PlainText
            font: control.font
            color: control._contentColor
            anchors.verticalCenter: parent.verticalCenter
        }
        AppIcon {
            visible: control.trailingIconName !== ""
            name: control.trailingIconName
            size: 18
            color: control._contentColor
            anchors.verticalCenter: parent.verticalCenter
        }
    }

    background: Rectangle {
        radius: 8
        color: control.selected ? control._t.secondaryContainer : "transparent"
        border.width: control.selected ? 0 : 1
        border.color: control.enabled ? control._t.outlineVariant : control._t.disabledContainer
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
