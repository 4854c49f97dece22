import QtQuick
import QtQuick.Templates as T
import QtQuick.Controls.Material.impl
import Ostrel.Kit

// A notice over everything at the top of the window: a rounded box with a soft shadow holding an
// information icon, the message and a close button. It does not time itself out: its owner opens
// and closes it (closeRequested is the close button).
T.Popup {
    id: control

    property string message
    property color color: "#8F2D2D"
    property string iconName: "info"

    signal closeRequested()

    parent: T.Overlay.overlay
    modal: false
    closePolicy: T.Popup.NoAutoClose
    width: parent ? Math.min(parent.width - 32, 560) : 560
    x: parent ? (parent.width - width) / 2 : 16
    y: 12
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 12
    leftPadding: 16
    rightPadding: 4

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
        NumberAnimation { property: "y"; from: -20; to: 12; duration: 200; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 }
    }

    // A screen reader sees the popup's own item, the parent of the content: named by the message.
    Component.onCompleted: contentItem.parent.Accessible.name = Qt.binding(() => control.message)

    background: Rectangle {
        radius: 14
        color: control.color
        layer.enabled: true
        layer.effect: ElevationEffect { elevation: 8 }
    }

    contentItem: Row {
        spacing: 12
        AppIcon {
            name: control.iconName
            color: "white"
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            objectName: "noticeText"
            // A screen reader announces it as an alert when it appears.
            Accessible.role: Accessible.AlertMessage
            Accessible.name: text
            width: control.availableWidth - 24 - 12 - 40 - 12
            anchors.verticalCenter: parent.verticalCenter
            text: control.message
            textFormat: Text.PlainText
            color: "white"
            wrapMode: Text.Wrap
            font.family: AppTheme.light.fontFamily
            font.pixelSize: 14
            font.weight: Font.Bold
        }
        IconButton {
            objectName: "noticeClose"
            iconName: "close"
            iconColor: "white"
            tooltip: "Close"
            anchors.verticalCenter: parent.verticalCenter
            onClicked: control.closeRequested()
        }
    }
}
