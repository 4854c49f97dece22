import QtQuick
import QtQuick.Templates as T
import Ostrel.Kit

// A modal bottom sheet: rises from the bottom edge with rounded top corners and a drag handle,
// as tall as its content up to 90 % of the window. A tap outside or a drag down closes it.
T.Popup {
    id: control

    property real maxWidth: 640
    property real maxHeightFraction: 0.9
    default property alias content: body.data
    // What a screen reader calls the sheet (a dialog to it).
    property string accessibleName

    readonly property real _dragOffset: Math.max(0, sheetBackground.drag.translation.y)
    // How far the sheet is still below its place, as a share of its height: 1 hidden, 0 risen.
    // The transitions move this share rather than `y`, so a sheet whose content is laid out
    // while it rises (and grows) still ends on the bottom edge.
    property real _lowered: 0

    parent: T.Overlay.overlay
    modal: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width, maxWidth) : maxWidth
    x: parent ? (parent.width - width) / 2 : 0
    height: parent ? Math.min(implicitHeight, parent.height * maxHeightFraction) : implicitHeight
    y: parent ? parent.height - height * (1 - _lowered) + _dragOffset : 0
    padding: 0
    topPadding: sheetBackground.handleStripHeight
    implicitHeight: topPadding + body.childrenRect.height + 16

    enter: Transition {
        NumberAnimation { property: "_lowered"; from: 1; to: 0; duration: 250; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "_lowered"; to: 1; duration: 200; easing.type: Easing.InCubic }
    }

    background: SheetBackground {
        id: sheetBackground
        Connections {
            target: sheetBackground.drag
            function onActiveChanged() {
                if (!sheetBackground.drag.active && sheetBackground.drag.translation.y > control.height * 0.25)
                    control.close();
            }
        }
    }

    contentItem: Flickable {
        clip: true
        contentHeight: body.childrenRect.height
        boundsBehavior: Flickable.StopAtBounds
        Item {
            id: body
            width: parent.width
            height: childrenRect.height
        }
    }

    T.Overlay.modal: ModalBackdrop {}

    // A screen reader sees the popup's own item, the parent of the content.
    Component.onCompleted: contentItem.parent.Accessible.name = Qt.binding(() => control.accessibleName)
}
