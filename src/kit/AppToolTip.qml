import QtQuick
import QtQuick.Templates as T
import Ostrel.Kit

// A plain tooltip: a small dark box under its parent after a short delay.
T.ToolTip {
    id: control

    x: parent ? (parent.width - implicitWidth) / 2 : 0
    y: parent ? parent.height + 4 : 0
    delay: 500
    margins: 8
    padding: 8
    topPadding: 4
    bottomPadding: 4
    implicitWidth: Math.min(contentItem.implicitWidth + leftPadding + rightPadding, 300)
    implicitHeight: Math.max(24, contentItem.implicitHeight + topPadding + bottomPadding)
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutsideParent | T.Popup.CloseOnReleaseOutsideParent

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        color: AppTheme.light.onInverseSurface
        font.family: AppTheme.light.fontFamily
        font.pixelSize: 12
        wrapMode: Text.Wrap
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        radius: 4
        color: AppTheme.light.inverseSurface
    }
}
