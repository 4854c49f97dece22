pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Templates as T
import QtQuick.Controls.Material.impl
import Ostrel.Kit

// A card in the theme's look (white, no elevation, no outer margin). Children go inside;
// `padding` is 0 unless set. With `interactive` it shows hover and press and emits clicked().
T.Pane {
    id: control

    property bool interactive: false
    // "plain" (the theme's white card), "filled" (tinted surface) or "outlined"
    property string variant: "plain"
    property color color: variant === "filled" ? AppTheme.light.surfaceContainerHighest
                                               : AppTheme.light.cardColor
    property real radius: AppTheme.light.cardRadius
    // The outline of the "outlined" variant.
    property color borderColor: AppTheme.light.outlineVariant
    // Shadow depth; 0 draws the card flat.
    property int elevation: AppTheme.light.cardElevation
    // The space kept around the card inside a layout (its Layout margins).
    property real margin: AppTheme.light.cardMargin

    signal clicked()

    padding: 0
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding
    Layout.margins: margin

    background: Rectangle {
        color: control.color
        radius: control.radius
        border.width: control.variant === "outlined" ? 1 : 0
        border.color: control.borderColor
        layer.enabled: control.elevation > 0
        layer.effect: ElevationEffect { elevation: control.elevation }

        StateLayer {
            anchors.fill: parent
            radius: parent.radius
            color: AppTheme.light.onSurface
            visible: control.interactive
            hovered: tap.hovered
            pressed: tap.pressed
        }
        MouseArea {
            id: tap
            readonly property bool hovered: containsMouse
            // Above the card itself: a pane takes every press that reaches it, and the background
            // (stacked below its control) would only hear the presses the pane let through.
            parent: control
            z: 1
            anchors.fill: parent
            enabled: control.interactive
            hoverEnabled: control.interactive
            cursorShape: control.interactive ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: control.clicked()
            // A clickable card is a button to a screen reader, named as its owner names the card.
            // (The card itself cannot take the role: the pane resets its own to Pane.)
            Accessible.role: Accessible.Button
            Accessible.name: control.Accessible.name
            Accessible.description: control.Accessible.description
            Accessible.ignored: !control.interactive
            Accessible.onPressAction: control.clicked()
        }
    }
}
