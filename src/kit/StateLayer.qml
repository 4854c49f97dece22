import QtQuick

// The translucent overlay that shows hover (8 %) and press (12 %) on an interactive surface.
Rectangle {
    property bool hovered: false
    property bool pressed: false

    opacity: pressed ? 0.12 : hovered ? 0.08 : 0
    Behavior on opacity { NumberAnimation { duration: 120 } }
}
