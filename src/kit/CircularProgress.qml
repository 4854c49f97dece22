import QtQuick
import QtQuick.Controls.Material
import Ostrel.Kit

// An indeterminate circular progress indicator in the primary colour (or `color`).
BusyIndicator {
    property real size: 40
    property color color: AppTheme.light.primary

    implicitWidth: size
    implicitHeight: size
    padding: 0
    running: visible
    Material.accent: color
}
