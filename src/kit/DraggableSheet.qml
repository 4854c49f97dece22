import QtQuick
import QtQuick.Templates as T
import Ostrel.Kit

// A modal sheet whose height is a fraction of the window: it opens at `initialFraction` and the
// user drags it between `minFraction` and `maxFraction`. Dragging the content first moves the
// sheet; once the sheet is at its top the content scrolls and the handle strip drags the sheet.
// Dragging it well below the minimum,
// or a tap outside, closes it. Rounded top corners and a drag handle.
T.Popup {
    id: control

    property real initialFraction: 0.9
    property real minFraction: 0.55
    property real maxFraction: 0.97
    property real fraction: initialFraction
    property real maxWidth: 760
    default property alias content: body.data
    // What a screen reader calls the sheet (a dialog to it).
    property string accessibleName
    // The scrolling content area, for tests and for scrolling to an item.
    readonly property alias flickable: scroller

    readonly property real _windowHeight: parent ? parent.height : 0
    property real _dragStartFraction: fraction

    // Both drag handlers (the handle strip and, until the sheet is fully up, the content) move it.
    function _dragActiveChanged(handler) {
        if (handler.active)
            _dragStartFraction = fraction;
        else if (fraction < minFraction - 0.1)
            close();
        else if (fraction < minFraction)
            fraction = minFraction;
    }
    function _dragMoved(handler) {
        if (!handler.active)
            return;
        const wanted = _dragStartFraction - handler.translation.y / _windowHeight;
        fraction = Math.min(maxFraction, Math.max(minFraction - 0.2, wanted));
    }

    parent: T.Overlay.overlay
    modal: true
    focus: true
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside
    width: parent ? Math.min(parent.width, maxWidth) : maxWidth
    x: parent ? (parent.width - width) / 2 : 0
    height: _windowHeight * fraction
    y: _windowHeight - height
    padding: 0
    topPadding: sheetBackground.handleStripHeight
    onAboutToShow: fraction = initialFraction

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150 }
    }

    background: SheetBackground {
        id: sheetBackground
        Connections {
            target: sheetBackground.drag
            function onActiveChanged() { control._dragActiveChanged(sheetBackground.drag) }
            function onTranslationChanged() { control._dragMoved(sheetBackground.drag) }
        }
    }

    contentItem: Item {
        Flickable {
            id: scroller
            anchors.fill: parent
            clip: true
            contentHeight: body.childrenRect.height
            boundsBehavior: Flickable.StopAtBounds
            // Until the sheet is fully up, drags move the sheet; then they scroll the content.
            interactive: control.fraction >= control.maxFraction - 0.001
            Item {
                id: body
                width: parent.width
                height: childrenRect.height
            }
        }
        DragHandler {
            id: sheetDrag
            target: null
            xAxis.enabled: false
            enabled: !scroller.interactive
            onActiveChanged: control._dragActiveChanged(sheetDrag)
            onTranslationChanged: control._dragMoved(sheetDrag)
        }
    }

    T.Overlay.modal: ModalBackdrop {}

    // A screen reader sees the popup's own item, the parent of the content.
    Component.onCompleted: contentItem.parent.Accessible.name = Qt.binding(() => control.accessibleName)
}
