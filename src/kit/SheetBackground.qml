import QtQuick
import Ostrel.Kit

// The background of the kit's sheets: the surface with rounded top corners, the drag handle, and
// the strip around the handle where a vertical drag starts. The sheet decides what a drag does
// (`drag` is the strip's DragHandler).
Item {
    id: sheetBackground

    readonly property alias drag: handleDrag
    // The height of the handle strip, which the sheet keeps free of content (its top padding).
    readonly property real handleStripHeight: 28

    // Taller than the sheet so only the top corners show rounded.
    Rectangle {
        width: parent.width
        height: parent.height + radius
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
        height: sheetBackground.handleStripHeight
        DragHandler {
            id: handleDrag
            target: null
            xAxis.enabled: false
        }
    }
}
