import QtQuick
import QtQuick.Controls.Material.impl
import Ostrel.Kit

// A vertical list with pull-to-refresh: pulling down past `threshold` and letting go emits
// refreshRequested(). The indicator stays while `refreshing` is true; the owner sets it for as
// long as its refresh runs.
ListView {
    id: list

    property bool refreshing: false
    property real threshold: 72

    signal refreshRequested()

    readonly property real _pull: Math.max(0, -verticalOvershoot)

    boundsBehavior: Flickable.DragOverBounds
    boundsMovement: Flickable.StopAtBounds
    clip: true

    onDragEnded: {
        if (_pull >= threshold && !refreshing)
            refreshRequested();
    }

    Rectangle {
        id: indicator
        objectName: "refreshIndicator"
        parent: list
        z: 10
        anchors.horizontalCenter: parent.horizontalCenter
        width: 40
        height: 40
        radius: 20
        color: AppTheme.light.surfaceContainerLow
        visible: list.refreshing || list._pull > 0
        y: list.refreshing ? 16 : Math.min(list._pull, list.threshold) - 40 + 16 * Math.min(1, list._pull / list.threshold)
        layer.enabled: visible
        layer.effect: ElevationEffect { elevation: 2 }

        CircularProgress {
            anchors.centerIn: parent
            size: 24
            visible: list.refreshing
        }
        AppIcon {
            anchors.centerIn: parent
            visible: !list.refreshing
            name: "refresh"
            size: 24
            rotation: 360 * Math.min(1, list._pull / list.threshold)
            opacity: Math.min(1, list._pull / list.threshold)
            color: AppTheme.light.primary
        }
    }
}
