import QtQuick
import Ostrel.Kit

// The kit's multi-line field: looks like AppTextField (white fill, rounded outline, a label on
// the outline) and grows with its text from `minLines` to `maxLines`, then scrolls.
FocusScope {
    id: root

    property string label
    property string hint
    property int minLines: 3
    property int maxLines: 6
    property alias text: edit.text
    // The inner text edit, for tests.
    property alias input: edit

    // The user changed the text.
    signal textEdited()

    readonly property var _t: AppTheme.light
    readonly property real _lineHeight: metrics.height
    readonly property real _padding: 16

    implicitWidth: 280
    implicitHeight: Math.min(Math.max(edit.contentHeight, minLines * _lineHeight),
                             maxLines * _lineHeight) + 2 * _padding
    activeFocusOnTab: true

    FontMetrics {
        id: metrics
        font: edit.font
    }

    NotchedOutline {
        anchors.fill: parent
        radius: root._t.fieldRadius
        fillColor: root._t.fieldFill
        strokeColor: edit.activeFocus ? root._t.fieldFocusedBorderColor : root._t.fieldBorderColor
        strokeWidth: edit.activeFocus ? root._t.fieldFocusedBorderWidth : root._t.fieldBorderWidth
        gapStart: 12
        gapWidth: root.label !== "" ? labelText.implicitWidth * 0.75 + 8 : 0
    }

    Text {
        id: labelText
        visible: root.label !== ""
        text: root.label
        transformOrigin: Item.Left
        scale: 0.75
        x: 16
        y: -height / 2
        color: edit.activeFocus ? root._t.primary : root._t.onSurfaceVariant
        font.family: root._t.fontFamily
        font.pixelSize: 16
    }

    Flickable {
        id: scroller
        x: 16
        y: root._padding
        width: parent.width - 32
        height: parent.height - 2 * root._padding
        contentHeight: edit.contentHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        interactive: contentHeight > height

        function ensureVisible(r) {
            if (contentY >= r.y)
                contentY = r.y;
            else if (contentY + height <= r.y + r.height)
                contentY = r.y + r.height - height;
        }

        TextEdit {
            id: edit
            focus: true
            width: scroller.width
            wrapMode: TextEdit.Wrap
            color: root._t.onSurface
            selectionColor: Qt.rgba(root._t.primary.r, root._t.primary.g, root._t.primary.b, 0.35)
            selectedTextColor: root._t.onSurface
            selectByMouse: true
            font.family: root._t.fontFamily
            font.pixelSize: 16
            onCursorRectangleChanged: scroller.ensureVisible(cursorRectangle)
            onTextChanged: if (activeFocus) root.textEdited()
            Accessible.role: Accessible.EditableText
            Accessible.name: root.label !== "" ? root.label : root.hint
            Accessible.description: root.label !== "" ? root.hint : ""
            Accessible.editable: !readOnly
            Accessible.multiLine: true
        }
    }

    Text {
        anchors.left: scroller.left
        anchors.right: scroller.right
        y: scroller.y
        visible: edit.text.length === 0 && edit.preeditText.length === 0
        text: root.hint
        wrapMode: Text.Wrap
        color: root._t.onSurfaceVariant
        font: edit.font
    }

    MouseArea {
        anchors.fill: parent
        z: -1
        cursorShape: Qt.IBeamCursor
        onPressed: edit.forceActiveFocus()
        // Only moves the focus into the text, which a screen reader reaches by itself.
        Accessible.ignored: true
    }
}
