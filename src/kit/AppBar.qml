pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import QtQuick.Controls.Material.impl
import Ostrel.Kit

// The top app bar: optional leading item, title, and action items on the right. By the theme it
// has the screen's own colour, ink title and icons, and no shadow.
Rectangle {
    id: bar

    property string title
    property int titleWeight: Font.Normal
    // The title's and the icon buttons' colour (icon buttons placed straight in `leading` or among
    // the actions take it unless they set their own `iconColor`).
    property color foreground: AppTheme.light.appBarForeground
    // Shadow depth; 0 draws the bar flat.
    property int elevation: AppTheme.light.appBarElevation
    // An item before the title, typically an IconButton (navigation or close).
    property alias leading: leadingSlot.data
    // Items at the right end, in order.
    default property alias actions: actionRow.data

    implicitHeight: 64
    implicitWidth: 360
    color: AppTheme.light.appBarBackground
    layer.enabled: elevation > 0
    layer.effect: ElevationEffect { elevation: bar.elevation }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: leadingSlot.children.length > 0 ? 4 : 16
        anchors.rightMargin: 4
        spacing: 4

        Item {
            id: leadingSlot
            // Read by the IconButtons placed here.
            readonly property color contentColor: bar.foreground
            visible: children.length > 0
            Layout.preferredWidth: childrenRect.width
            Layout.preferredHeight: childrenRect.height
        }
        AppText {
            Layout.fillWidth: true
            text: bar.title
            textStyle: "titleLarge"
            font.weight: bar.titleWeight
            color: bar.foreground
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            maximumLineCount: 1
        }
        Row {
            id: actionRow
            // Read by the IconButtons placed here.
            readonly property color contentColor: bar.foreground
            spacing: 0
        }
    }
}
