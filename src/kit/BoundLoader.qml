import QtQuick

// A loader for components of files marked `pragma ComponentBehavior: Bound`, the form the QML
// tools check. This Qt's Loader makes its object in a context of its own, which a bound component
// refuses ("Cannot instantiate bound component outside its creation context"); this one makes it
// in the component's own context. While `active` it holds one object of `sourceComponent`, made
// again when the component changes. With `sizesItem` an Item is sized to the loader, which takes
// the item's implicit size; without it the item keeps its own size and the loader takes that.
Item {
    id: loader

    property Component sourceComponent
    property bool active: true
    property bool sizesItem: true
    readonly property QtObject item: made.object

    implicitWidth: made.item ? (loader.sizesItem ? made.item.implicitWidth : made.item.width) : 0
    implicitHeight: made.item ? (loader.sizesItem ? made.item.implicitHeight : made.item.height) : 0

    // Nothing is made before the loader is complete: its bindings (`active` among them) settle
    // in no fixed order while it is created.
    onSourceComponentChanged: if (made.complete) made.replace()
    onActiveChanged: if (made.complete) made.replace()
    Component.onCompleted: {
        made.complete = true
        made.replace()
    }

    QtObject {
        id: made
        property bool complete: false
        property QtObject object: null
        property Item item: null

        function replace() {
            const old = made.object
            made.item = null
            made.object = null
            if (old)
                old.destroy()
            if (!loader.active || !loader.sourceComponent)
                return
            const object = loader.sourceComponent.createObject(loader)
            if (object instanceof Item) {
                if (loader.sizesItem) {
                    object.width = Qt.binding(() => loader.width)
                    object.height = Qt.binding(() => loader.height)
                }
                made.item = object
            }
            made.object = object
        }
    }
}
