import QtQuick
import QtQuick.Layouts
import Ostrel

// The flat top app bar: optional leading item, title, and action items on the right. It has the
// screen's own colour and no shadow.
Rectangle {
    id: bar

    property string title
    property int titleWeight: Font.Normal
    // An item before the title, typically an IconButton (navigation or close).
    property alias leading: leadingSlot.data
    // Items at the right end, in order.
    default property alias actions: actionRow.data

    implicitHeight: 64
    implicitWidth: 360
    color: AppTheme.light.appBarBackground

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: leadingSlot.children.length > 0 ? 4 : 16
        anchors.rightMargin: 4
        spacing: 4

        Item {
            id: leadingSlot
            visible: children.length > 0
            Layout.preferredWidth: childrenRect.width
            Layout.preferredHeight: childrenRect.height
        }
        AppText {
            Layout.fillWidth: true
            text: bar.title
            textStyle: "titleLarge"
            font.weight: bar.titleWeight
            color: AppTheme.light.appBarForeground
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            maximumLineCount: 1
        }
        Row {
            id: actionRow
            spacing: 0
        }
    }
}
