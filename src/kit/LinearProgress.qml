import QtQuick
import QtQuick.Controls.Material
import Ostrel.Kit

// A 4-pixel linear progress indicator; indeterminate unless `value` is set with
// `indeterminate: false`.
ProgressBar {
    indeterminate: true
    implicitHeight: 4
    Material.accent: AppTheme.light.primary
    background: Rectangle {
        implicitHeight: 4
        radius: 2
        color: AppTheme.light.surfaceContainerHighest
    }
}
