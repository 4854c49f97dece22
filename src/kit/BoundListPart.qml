import QtQuick

// One header or footer that BoundListParts gives a list: the owner's component, made by a
// BoundLoader, and as big as what it shows.
Item {
    id: part

    property Component content: null
    // What the part shows (null until its content is set).
    readonly property QtObject item: slot.item

    implicitWidth: slot.implicitWidth
    implicitHeight: slot.implicitHeight
    width: implicitWidth
    height: implicitHeight

    BoundLoader {
        id: slot
        sizesItem: false
        sourceComponent: part.content
    }
}
