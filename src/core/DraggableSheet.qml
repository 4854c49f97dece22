import QtQuick
import QtQuick.Templates as T
import Ostrel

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
    // The scrolling content area, for tests and for scrolling to an item.
    readonly property alias flickable: scroller

    readonly property real _windowHeight: parent ? parent.height : 0
    property real _dragStartFraction: fraction

    function _dragTo(translationY) {
        const wanted = _dragStartFraction - translationY / _windowHeight;
        fraction = Math.min(maxFraction, Math.max(minFraction - 0.2, wanted));
    }
    function _release() {
        if (fraction < minFraction - 0.1)
            close();
        else if (fraction < minFraction)
            fraction = minFraction;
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
    topPadding: 28
    onAboutToShow: fraction = initialFraction

    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 150 }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 150 }
    }

    background: Item {
        Rectangle {
            width: parent.width
            height: parent.height + 28
            radius: 28
            color: AppTheme.light.surfaceContainerLow
        }
        Rectangle {
            objectName: "dragHandle"
            anchors.horizontalCenter: parent.horizontalCenter
            y: 10
            width: 32
            height: 4
            radius: 2
            color: Qt.rgba(AppTheme.light.onSurfaceVariant.r, AppTheme.light.onSurfaceVariant.g,
                           AppTheme.light.onSurfaceVariant.b, 0.4)
        }
        Item {
            width: parent.width
            height: 28
            DragHandler {
                target: null
                xAxis.enabled: false
                onActiveChanged: active ? control._dragStartFraction = control.fraction : control._release()
                onTranslationChanged: if (active) control._dragTo(translation.y)
            }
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
            onActiveChanged: active ? control._dragStartFraction = control.fraction : control._release()
            onTranslationChanged: if (active) control._dragTo(translation.y)
        }
    }

    T.Overlay.modal: Rectangle {
        color: Qt.rgba(0, 0, 0, 0.32)
        Behavior on opacity { NumberAnimation { duration: 150 } }
    }
}
