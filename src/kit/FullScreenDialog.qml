pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import Ostrel.Kit

// A dialog page covering the whole window: an app bar with a close button, the title and an
// optional action at the right (for example "Save"), and the content (children) below.
T.Popup {
    id: control

    property string title
    property string actionText
    property bool actionEnabled: true
    property bool actionBusy: false
    default property alias content: body.data

    // The close button or Escape was pressed; the owner decides whether to close(). The page
    // never closes by itself, so its owner always hears how it ends.
    signal closeRequested()
    signal actionTriggered()

    parent: T.Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    modal: true
    focus: true
    padding: 0
    closePolicy: T.Popup.NoAutoClose

    enter: Transition {
        NumberAnimation { property: "y"; from: control.height * 0.08; to: 0; duration: 220; easing.type: Easing.OutCubic }
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 120 }
    }

    background: Rectangle { color: AppTheme.light.background }

    // A popup opened above the page (a menu, a picker) takes Escape first. (Escape is the cancel
    // key on the desktops the app is built for.)
    Shortcut {
        sequence: "Escape"
        enabled: control.visible
        onActivated: control.closeRequested()
    }

    // A screen reader sees the popup's own item (the parent of the content): a dialog named by
    // the title.
    Component.onCompleted: contentItem.parent.Accessible.name = Qt.binding(() => control.title)

    contentItem: ColumnLayout {
        spacing: 0

        AppBar {
            Layout.fillWidth: true
            title: control.title
            leading: IconButton {
                objectName: "closeButton"
                iconName: "close"
                tooltip: "Close"
                onClicked: control.closeRequested()
            }
            TextButton {
                objectName: "actionButton"
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                visible: control.actionText !== ""
                text: control.actionText
                enabled: control.actionEnabled
                busy: control.actionBusy
                onClicked: control.actionTriggered()
            }
        }
        Item {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
