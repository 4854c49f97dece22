pragma ComponentBehavior: Bound
import QtQuick
import Ostrel.Kit

// Joined segments, exactly one selected. `segments` is a list of { label, icon } (icon optional);
// the owner sets `currentIndex` when activated(index) arrives. The segments share the width they
// are given equally when the widest fits; otherwise they keep their own widths and scroll sideways.
// The selected segment shows its own icon, or a tick when it has none.
Flickable {
    id: root

    property var segments: []
    property int currentIndex: 0
    property real segmentMinWidth: 48

    signal activated(int index)

    readonly property var _t: AppTheme.light
    // The segments' own widths: their sum and the widest. Each segment gets an equal share of the
    // width when the widest fits in one, else its own width.
    readonly property var _ownWidths: {
        let sum = 0;
        let widest = 0;
        for (let i = 0; i < repeater.count; ++i) {
            const segment = repeater.itemAt(i);
            if (segment) {
                sum += segment.implicitWidth;
                widest = Math.max(widest, segment.implicitWidth);
            }
        }
        return { sum: sum, widest: widest };
    }
    readonly property real _share: repeater.count > 0 ? width / repeater.count : 0
    readonly property bool _equalWidths: repeater.count > 0 && _ownWidths.widest <= _share

    implicitHeight: 40
    implicitWidth: _ownWidths.sum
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
                width: root._equalWidths ? root._share : implicitWidth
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
                        name: segment.entry.icon || (segment.selected ? "check" : "")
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
