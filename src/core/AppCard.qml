import QtQuick
import QtQuick.Templates as T
import Ostrel

// A white card without elevation or outer margin. Children go inside; `padding` is 0 unless
// set. With `interactive` it shows hover and press and emits clicked().
T.Pane {
    id: control

    property bool interactive: false
    // "plain" (the theme's white card), "filled" (tinted surface) or "outlined"
    property string variant: "plain"
    property color color: variant === "filled" ? AppTheme.light.surfaceContainerHighest
                                               : AppTheme.light.cardColor
    property real radius: AppTheme.light.cardRadius

    signal clicked()

    padding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    background: Rectangle {
        color: control.color
        radius: control.radius
        border.width: control.variant === "outlined" ? 1 : 0
        border.color: AppTheme.light.outlineVariant

        StateLayer {
            anchors.fill: parent
            radius: parent.radius
            color: AppTheme.light.onSurface
            visible: control.interactive
            hovered: tap.hovered
            pressed: tap.pressed
        }
    }

    // Over the whole card, content included: a pane takes every mouse press before its
    // background (which lies below it), so a mouse area there would never see a click.
    MouseArea {
        id: tap
        readonly property bool hovered: containsMouse
        parent: control
        anchors.fill: parent
        z: 1
        enabled: control.interactive
        hoverEnabled: control.interactive
        cursorShape: control.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: control.clicked()
    }
}
