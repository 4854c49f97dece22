import QtQuick
import QtQuick.Shapes

// A filled rounded rectangle whose outline leaves a gap in its top edge for a floating label.
Shape {
    id: outline

    property real radius: 14
    property real strokeWidth: 1
    property color strokeColor: "black"
    property color fillColor: "white"
    // The gap, measured from the left edge; no gap when gapWidth is 0.
    property real gapStart: 12
    property real gapWidth: 0

    readonly property real _i: strokeWidth / 2
    readonly property real _r: Math.max(0, Math.min(radius, width / 2, height / 2) - _i)

    // The geometry renderer draws without smoothing; multisample its layer instead.
    layer.enabled: true
    layer.samples: 4
    layer.smooth: true

    ShapePath {
        strokeWidth: outline.strokeWidth
        strokeColor: outline.strokeColor
        fillColor: outline.fillColor
        joinStyle: ShapePath.RoundJoin

        startX: Math.max(outline.gapStart + outline.gapWidth, outline._i + outline._r)
        startY: outline._i
        PathLine { x: outline.width - outline._i - outline._r; y: outline._i }
        PathArc { x: outline.width - outline._i; y: outline._i + outline._r; radiusX: outline._r; radiusY: outline._r }
        PathLine { x: outline.width - outline._i; y: outline.height - outline._i - outline._r }
        PathArc { x: outline.width - outline._i - outline._r; y: outline.height - outline._i; radiusX: outline._r; radiusY: outline._r }
        PathLine { x: outline._i + outline._r; y: outline.height - outline._i }
        PathArc { x: outline._i; y: outline.height - outline._i - outline._r; radiusX: outline._r; radiusY: outline._r }
        PathLine { x: outline._i; y: outline._i + outline._r }
        PathArc { x: outline._i + outline._r; y: outline._i; radiusX: outline._r; radiusY: outline._r }
        PathLine { x: outline.gapWidth > 0 ? outline.gapStart : Math.max(outline.gapStart + outline.gapWidth, outline._i + outline._r); y: outline._i }
    }
}
