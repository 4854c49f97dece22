import QtQuick
import Ostrel.Kit

// The kit's text field: filled white, rounded outline, a label that floats into the outline when
// the field has focus or text, a hint, an optional leading icon and trailing action, obscured
// text and keyboard hints. Enter emits accepted() and moves the focus to `nextField` if set.
FocusScope {
    id: root

    property string label
    property string hint
    property string leadingIcon
    property bool obscured: false
    property string errorText
    // Where the keyboard action moves the focus (the "next" action).
    property Item nextField
    // Any item for the end of the field, typically an IconButton.
    property alias trailing: trailingSlot.data
    property alias text: input.text
    property alias readOnly: input.readOnly
    property alias inputMethodHints: input.inputMethodHints
    property alias validator: input.validator
    property alias maximumLength: input.maximumLength
    property alias horizontalAlignment: input.horizontalAlignment
    // The inner text input, for tests and for selection.
    property alias input: input
    // The theme's field settings, per field if needed: a filled background, the dense (48-pixel)
    // height, and a label that floats into the outline (otherwise it is a placeholder that gives
    // way to the text).
    property bool filled: _t.fieldFilled
    property bool dense: _t.fieldDense
    property bool labelFloats: _t.fieldLabelFloats
    // Whether a screen reader sees the field itself; false where an owner stands for it (a
    // drop-down is one control).
    property bool accessibleField: true
    // What a screen reader calls the field: the label (or the hint when there is none). Fields
    // repeated on one screen (a document's lines) say which one they are.
    property string accessibleName: label !== "" ? label : hint

    signal accepted()
    // The user changed the text (not a change made by a binding).
    signal textEdited()
    // A screen reader pressed the field (after moving the focus into it); a read-only field that
    // opens a picker opens it here.
    signal accessiblePressed()

    readonly property var _t: AppTheme.light
    readonly property bool _focused: input.activeFocus
    readonly property bool _empty: input.text.length === 0 && input.preeditText.length === 0
    readonly property bool _floating: labelFloats && (_focused || !_empty)
    readonly property bool _hasError: errorText !== ""
    readonly property real _fieldHeight: dense ? 48 : _t.fieldHeight
    readonly property color _accent: _hasError ? _t.error : _t.primary
    readonly property real _contentLeft: leadingIcon !== "" ? 48 : 16
    readonly property real _contentRight: trailingSlot.children.length > 0 ? 52 : 16

    function _accessiblePress() {
        input.forceActiveFocus();
        root.accessiblePressed();
    }

    implicitWidth: 280
    implicitHeight: _fieldHeight + (_hasError ? errorLine.implicitHeight + 4 : 0)
    activeFocusOnTab: true
    opacity: enabled ? 1 : 0.6

    NotchedOutline {
        id: outline
        width: parent.width
        height: root._fieldHeight
        radius: root._t.fieldRadius
        fillColor: root.filled ? root._t.fieldFill : "transparent"
        // At rest an editable field has the enabled outline; a read-only one (a drop-down) the
        // plain outline.
        strokeColor: !root.enabled ? root._t.fieldDisabledBorderColor
                   : root._hasError ? root._t.fieldErrorBorderColor
                   : root._focused ? root._t.fieldFocusedBorderColor
                   : root.readOnly ? root._t.fieldBorderColor
                   : root._t.fieldEnabledBorderColor
        strokeWidth: root._focused || root._hasError ? root._t.fieldFocusedBorderWidth
                                                     : root._t.fieldBorderWidth
        gapStart: 12
        gapWidth: root.label !== "" && root._floating ? floatingLabel.width * 0.75 + 8 : 0

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.IBeamCursor
            onPressed: input.forceActiveFocus()
            // Only moves the focus into the input, which a screen reader reaches by itself.
            Accessible.ignored: true
        }
    }

    AppIcon {
        visible: root.leadingIcon !== ""
        name: root.leadingIcon
        x: 12
        y: (root._fieldHeight - height) / 2
        color: root._hasError ? root._t.error : root._t.onSurfaceVariant
    }

    // The label: inside the field while empty and unfocused, small on the outline otherwise.
    Text {
        id: floatingLabel
        visible: root.label !== "" && (root.labelFloats || root._empty)
        text: root.label
        transformOrigin: Item.Left
        scale: root._floating ? 0.75 : 1
        x: root._floating ? 16 : root._contentLeft
        y: root._floating ? -height / 2 : (root._fieldHeight - height) / 2
        color: !root.enabled ? root._t.onSurface
             : root._floating && (root._focused || root._hasError) ? root._accent
             : root._t.onSurfaceVariant
        font.family: root._t.fontFamily
        font.pixelSize: 16
        Behavior on y { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        Behavior on x { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
        Behavior on scale { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
    }

    Text {
        id: hintText
        anchors.left: input.left
        anchors.right: input.right
        anchors.verticalCenter: input.verticalCenter
        visible: root._empty && (root.label === "" || root._floating)
        text: root.hint
        elide: Text.ElideRight
        color: root._t.onSurfaceVariant
        font: input.font
        horizontalAlignment: input.horizontalAlignment
    }

    TextInput {
        id: input
        focus: true
        x: root._contentLeft
        width: parent.width - root._contentLeft - root._contentRight
        y: (root._fieldHeight - height) / 2
        clip: true
        color: root._t.onSurface
        selectionColor: Qt.rgba(root._t.primary.r, root._t.primary.g, root._t.primary.b, 0.35)
        selectedTextColor: root._t.onSurface
        selectByMouse: true
        font.family: root._t.fontFamily
        font.pixelSize: 16
        echoMode: root.obscured ? TextInput.Password : TextInput.Normal
        passwordCharacter: "\u2022"
        passwordMaskDelay: 0
        verticalAlignment: TextInput.AlignVCenter
        // Editable text named by the label (or the hint when there is none); the error or the
        // hint is its description. An obscured field is shown by `maskedInput` below instead.
        Accessible.role: Accessible.EditableText
        Accessible.name: root.accessibleName
        Accessible.description: root._hasError ? root.errorText
                                               : root.label !== "" ? root.hint : ""
        Accessible.editable: !readOnly
        Accessible.readOnly: readOnly
        Accessible.ignored: !root.accessibleField || root.obscured
        Accessible.onPressAction: root._accessiblePress()
        onTextEdited: root.textEdited()
        onAccepted: {
            root.accepted()
            if (root.nextField)
                root.nextField.forceActiveFocus()
        }
    }

    // What a screen reader sees of an obscured field: a password edit, named like any field, whose
    // text is the masked display text. The input itself would hand out the password (Qt reads its
    // `text`). Qt 6.4 withholds the name of an item marked `Accessible.passwordEdit`, so this is a
    // masked text input of its own (Qt derives the password state from its echo mode) rather than
    // a marked item. It lies under the input, takes no pointer and hands the focus on.
    TextInput {
        id: maskedInput
        objectName: "maskedInput"
        z: -1
        visible: root.obscured
        anchors.fill: input
        text: input.displayText
        echoMode: TextInput.Password
        color: "transparent"
        cursorVisible: false
        activeFocusOnPress: false
        selectByMouse: false
        Accessible.role: Accessible.EditableText
        Accessible.name: root.accessibleName
        Accessible.description: input.Accessible.description
        Accessible.editable: !input.readOnly
        Accessible.focusable: true
        Accessible.focused: input.activeFocus
        Accessible.ignored: !root.accessibleField || !root.obscured
        Accessible.onPressAction: root._accessiblePress()
        // The screen reader's "focus" action lands here; typing belongs in the input.
        onActiveFocusChanged: if (activeFocus) input.forceActiveFocus()
    }

    Item {
        id: trailingSlot
        anchors.right: parent.right
        anchors.rightMargin: 4
        y: (root._fieldHeight - height) / 2
        width: childrenRect.width
        height: childrenRect.height
    }

    Text {
        id: errorLine
        visible: root._hasError
        text: root.errorText
        x: 16
        y: root._fieldHeight + 4
        width: parent.width - 32
        wrapMode: Text.Wrap
        color: root._t.error
        font.family: root._t.fontFamily
        font.pixelSize: 12
    }
}
