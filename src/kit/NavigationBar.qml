pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Ostrel.Kit

// The bottom navigation bar. `destinations` is a list of { label, icon, selectedIcon }; the
// selected one shows its filled icon on a pill indicator. It only reports taps: whoever owns the
// selected index sets `currentIndex`.
Rectangle {
    id: bar

    property var destinations: []
    property int currentIndex: 0

    signal activated(int index)

    implicitHeight: 80
    implicitWidth: 360
    color: AppTheme.light.surfaceContainer
    Accessible.role: Accessible.PageTabList

    RowLayout {
        anchors.fill: parent
        spacing: 8

        Repeater {
            model: bar.destinations

            Item {
                id: destination
                required property var modelData
                required property int index
                readonly property bool selected: index === bar.currentIndex

                objectName: "destination" + index
                Accessible.role: Accessible.PageTab
                Accessible.name: modelData.label
                Accessible.checkable: true
                Accessible.checked: selected
                Accessible.selected: selected
                Accessible.onPressAction: bar.activated(destination.index)
                Layout.fillWidth: true
                Layout.fillHeight: true

                Rectangle {
                    id: indicator
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 12
                    width: destination.selected ? 64 : 32
                    height: 32
                    radius: 16
                    color: destination.selected ? AppTheme.light.secondaryContainer : "transparent"
                    Behavior on width { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }

                    StateLayer {
                        anchors.centerIn: parent
                        width: 64
                        height: 32
                        radius: 16
                        color: AppTheme.light.onSurface
                        hovered: area.containsMouse
                        pressed: area.pressed
                    }
                    AppIcon {
                        anchors.centerIn: parent
                        name: destination.selected && destination.modelData.selectedIcon
                              ? destination.modelData.selectedIcon : destination.modelData.icon
                        color: destination.selected ? AppTheme.light.onSecondaryContainer
                                                    : AppTheme.light.onSurfaceVariant
                    }
                }
                AppText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.top: indicator.bottom
                    anchors.topMargin: 4
                    text: destination.modelData.label
                    textStyle: "labelMedium"
                    // The tab itself carries the label.
                    Accessible.ignored: true
                    font.weight: destination.selected ? Font.Bold : Font.Medium
                    color: destination.selected ? AppTheme.light.onSurface : AppTheme.light.onSurfaceVariant
                }
                MouseArea {
                    id: area
                    anchors.fill: parent
                    hoverEnabled: true
                    cursorShape: Qt.PointingHandCursor
                    onClicked: bar.activated(destination.index)
                }
            }
        }
    }
}
