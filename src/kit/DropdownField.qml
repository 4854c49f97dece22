pragma ComponentBehavior: Bound
import QtQuick
import QtQml.Models
import Ostrel.Kit

// A drop-down field that looks like AppTextField: it shows the current entry's text and opens a
// menu of all entries. `model` is a list of texts, or of objects read with `textRole`. It only
// reports a choice (activated); its owner sets `currentIndex`.
FocusScope {
    id: root

    property string label
    property string leadingIcon
    property var model: []
    property string textRole
    property int currentIndex: -1
    readonly property string currentText: _textAt(currentIndex)
    readonly property alias menu: menu

    signal activated(int index)

    function _textAt(i) {
        if (!model || i < 0 || i >= model.length)
            return "";
        const entry = model[i];
        return textRole !== "" ? String(entry[textRole]) : String(entry);
    }

    implicitWidth: 280
    implicitHeight: field.implicitHeight
    activeFocusOnTab: true
    // One combo box named by the label, its value the current entry; pressing it opens the menu.
    Accessible.role: Accessible.ComboBox
    Accessible.name: label
    Accessible.description: currentText
    Accessible.onPressAction: menu.popup(root, 0, root.height)

    AppTextField {
        id: field
        anchors.fill: parent
        label: root.label
        leadingIcon: root.leadingIcon
        text: root.currentText
        readOnly: true
        accessibleField: false
        trailing: AppIcon {
            name: menu.visible ? "arrow_drop_up" : "arrow_drop_down"
            color: AppTheme.light.onSurfaceVariant
            x: 4
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: menu.opened ? menu.close() : menu.popup(root, 0, root.height)
    }
    Keys.onSpacePressed: menu.popup(root, 0, root.height)

    AppMenu {
        id: menu
        width: root.width
        Instantiator {
            model: root.model
            delegate: AppMenuItem {
                required property int index
                text: root._textAt(index)
                highlightedEntry: index === root.currentIndex
                onTriggered: root.activated(index)
            }
            onObjectAdded: (index, object) => menu.insertItem(index, object)
            onObjectRemoved: (index, object) => menu.removeItem(object)
        }
    }
}
