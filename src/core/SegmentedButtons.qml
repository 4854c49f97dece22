import QtQuick
import Ostrel

// Joined segments, exactly one selected. `segments` is a list of { label, icon } (icon optional);
// the owner sets `currentIndex` when activated(index) arrives. Scrolls sideways when it does not fit.
Flickable {
    id: root

    property var segments: []
    property int currentIndex: 0
    property real segmentMinWidth: 48

    signal activated(int index)

    readonly property var _t: AppTheme.light

    implicitHeight: 40
    implicitWidth: row.implicitWidth
    contentWidth: row.width
    contentHeight: height
    interactive: contentWidth > width
    flickableDirection: Flickable.HorizontalFlick
    boundsBehavior: Flickable.StopAtBounds
    clip: interactive

    Row {
        id: row
        height: 40

        Repeater {
            id: repeater
            // By count, not by the list: new labels (counts in them, say) keep the segments in
            // place instead of rebuilding them, so a press never meets half-laid-out segments.
            model: root.segments.length

            Item {
                id: segment
                readonly property var entry: root.segments[index] || ({})
                required property int index
                readonly property bool selected: index === root.currentIndex
                readonly property bool first: index === 0
                readonly property bool last: index === repeater.count - 1
                readonly property bool hasIcon: selected || (entry.icon || "") !== ""

                objectName: "segment" + index
                Accessible.role: Accessible.RadioButton
                Accessible.name: entry.label
                Accessible.checkable: true
                Accessible.checked: selected
                Accessible.onPressAction: root.activated(segment.index)
                Accessible.onToggleAction: root.activated(segment.index)
                implicitWidth: Math.max(root.segmentMinWidth, content.implicitWidth + 24)
                width: implicitWidth
                height: 40
                clip: true

                // Only the outer ends are rounded: each end draws a wider pill and clips it.
                Rectangle {
                    x: segment.first ? 0 : -20
                    width: parent.width + (segment.first ? 0 : 20) + (segment.last ? 0 : 20)
                    height: parent.height
                    radius: 20
                    color: segment.selected ? root._t.secondaryContainer : "transparent"
                    border.width: 1
                    border.color: root._t.outline
                }
                Rectangle {
                    visible: !segment.first
                    width: 1
                    height: parent.height
                    color: root._t.outline
                }
                StateLayer {
                    anchors.fill: parent
                    color: root._t.onSurface
                    hovered: area.containsMouse
                    pressed: area.pressed
                }
                Row {
                    id: content
                    anchors.centerIn: parent
                    spacing: 8
                    AppIcon {
                        visible: segment.hasIcon
                        name: segment.selected ? "check" : (segment.entry.icon || "")
                        size: 18
                        color: segment.selected ? root._t.onSecondaryContainer : root._t.onSurface
                        anchors.verticalCenter: parent.verticalCenter
                    }
                    AppText {
                        text: segment.entry.label
                        textStyle: "labelLarge"
                        // The segment itself carries the label.
                        Accessible.ignored: true
                        wrapMode: Text.NoWrap
                        color: segment.selected ? root._t.onSecondaryContainer : root._t.onSurface
                        anchors.verticalCenter: parent.verticalCenter
                    }
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: root.activated(segment.index)
                }
            }
        }
    }
}
