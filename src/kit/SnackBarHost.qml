import QtQuick
import QtQuick.Controls.Material.impl
import Ostrel.Kit

// Draws the SnackBar message at the bottom of the window (the root window hosts one), above the
// bar named by `keepClearOf` while that is shown.
Item {
    id: host

    readonly property bool shown: SnackBar.shown
    property Item keepClearOf: null
    readonly property real _bottom: keepClearOf && keepClearOf.visible ? keepClearOf.height : 0

    Rectangle {
        id: bar
        objectName: "snackBar"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(host.width - 32,
                        Math.max(344, label.implicitWidth + 32 + (action.visible ? action.implicitWidth + 8 : 0)))
        height: Math.max(48, label.implicitHeight + 28)
        y: host.shown ? host.height - host._bottom - height - 16 : host.height + 8
        opacity: host.shown ? 1 : 0
        visible: opacity > 0
        radius: 4
        color: AppTheme.light.inverseSurface
        // A screen reader announces it as an alert when it appears.
        Accessible.role: Accessible.AlertMessage
        Accessible.name: SnackBar.text
        layer.enabled: visible
        layer.effect: ElevationEffect { elevation: 6 }
        Behavior on y { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
        Behavior on opacity { NumberAnimation { duration: 150 } }

        Text {
            id: label
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            width: parent.width - 32 - (action.visible ? action.width + 8 : 0)
            text: SnackBar.text
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: AppTheme.light.onInverseSurface
            font.family: AppTheme.light.fontFamily
            font.pixelSize: 14
        }

        // The message's one action ("Print again"), when it offers one.
        TextButton {
            id: action
            objectName: "snackBarAction"
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: 8
            visible: SnackBar.actionText !== ""
            text: SnackBar.actionText
            plainContentColor: AppTheme.light.inversePrimary
            onClicked: SnackBar.triggerAction()
        }
    }
}
