import QtQuick
import QtQuick.Controls.Material
import QtQuick.Controls.Material.impl
import Ostrel.Kit

// A pop-up menu of AppMenuItem entries on a tinted surface with a soft shadow.
Menu {
    id: control

    topPadding: 8
    bottomPadding: 8
    delegate: AppMenuItem {}

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 48
        radius: 4
        color: AppTheme.light.surfaceContainer
        layer.enabled: true
        layer.effect: ElevationEffect { elevation: 3 }
    }
}
