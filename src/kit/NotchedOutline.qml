pragma ComponentBehavior: Bound
import QtQuick

// A filled rounded rectangle whose outline leaves a gap in its top edge for a floating label.
// Built from plain rectangles: the border is drawn three times, each copy clipped to one part
// (the top edge left of the gap, the top edge right of it, everything below the top corners).
// Rectangles are drawn smooth by the scene graph itself, with no shape geometry, no multisampled
// layer per field, and no path renderer racing the item's removal.
Item {
    id: outline

    property real radius: 14
    property real strokeWidth: 1
    property color strokeColor: "black"
    property color fillColor: "white"
    // The gap, measured from the left edge; no gap when gapWidth is 0.
    property real gapStart: 12
    property real gapWidth: 0

    readonly property real _radius: Math.max(0, Math.min(radius, width / 2, height / 2))
    // The band holding the top edge and its corners.
    readonly property real _topBand: Math.max(_radius, strokeWidth)
    readonly property bool _hasGap: gapWidth > 0

    Rectangle {
        anchors.fill: parent
        radius: outline._radius
        color: outline.fillColor
    }

    // One part of the border: a window onto the whole rounded border, which stays in place.
    component BorderPart: Item {
        clip: true
        Rectangle {
            x: -parent.x
            y: -parent.y
            width: outline.width
            height: outline.height
            radius: outline._radius
            color: "transparent"
            border.width: outline.strokeWidth
            border.color: outline.strokeColor
        }
    }

    BorderPart {
        y: outline._topBand
        width: outline.width
        height: Math.max(0, outline.height - outline._topBand)
    }
    BorderPart {
        width: outline._hasGap ? Math.max(outline.gapStart, outline._radius) : outline.width
        height: outline._topBand
    }
    BorderPart {
        visible: outline._hasGap
        x: Math.max(outline.gapStart + outline.gapWidth, outline._radius)
        width: Math.max(0, outline.width - x)
        height: outline._topBand
    }
}
