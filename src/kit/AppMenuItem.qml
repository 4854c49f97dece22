import QtQuick
import QtQuick.Templates as T
import Ostrel.Kit

// One entry of AppMenu: an optional leading icon, the label and an optional trailing `detail` (a
// count). `highlightedEntry` tints it, for the entry that matches the current value when the menu
// opens.
T.MenuItem {
    id: control

    property string iconName
    property string detail
    property bool highlightedEntry: false

    implicitWidth: Math.max(112, row.implicitWidth + (detail !== "" ? detailText.implicitWidth + 24 : 0)
                                 + leftPadding + rightPadding)
    implicitHeight: 48
    leftPadding: 12
    rightPadding: 12
    hoverEnabled: true
    Accessible.role: Accessible.MenuItem
    Accessible.name: text
    Accessible.checkable: highlightedEntry
    Accessible.checked: highlightedEntry
    // Qt 6.4's menu items ignore a screen reader's press; a click also triggers the entry.
    Accessible.onPressAction: if (enabled) clicked()
    font.family: AppTheme.light.fontFamily
    font.pixelSize: 16

    contentItem: Item {
        Row {
            id: row
            anchors.verticalCenter: parent.verticalCenter
            spacing: 12
            AppIcon {
                visible: control.iconName !== ""
                name: control.iconName
                color: AppTheme.light.onSurfaceVariant
                anchors.verticalCenter: parent.verticalCenter
            }
            Text {
                text: control.text
                textFormat: Text.PlainText
                font: control.font
                color: control.enabled ? AppTheme.light.onSurface : AppTheme.light.disabledContent
                anchors.verticalCenter: parent.verticalCenter
            }
        }
        Text {
            id: detailText
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            visible: control.detail !== ""
            text: control.detail
            textFormat: Text.PlainText
            font.family: control.font.family
            font.pixelSize: 14
            font.weight: Font.Medium
            color: AppTheme.light.onSurfaceVariant
        }
    }

    background: Rectangle {
        color: control.highlightedEntry ? AppTheme.light.secondaryContainer : "transparent"
        StateLayer {
            anchors.fill: parent
            color: AppTheme.light.onSurface
            hovered: control.hovered || control.highlighted
            pressed: control.pressed
        }
    }
}
