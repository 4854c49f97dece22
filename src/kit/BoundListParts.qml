import QtQuick

// Gives a ListView a header and a footer made from components of a file marked
// `pragma ComponentBehavior: Bound`. This Qt's ListView, like its Loader, makes its header and
// footer in a context of its own, which a bound component refuses; here the view gets plain parts
// instead, each making the owner's component in that component's own context.
//
//     BoundListParts { view: list; header: listHeader; footer: listFooter }
Item {
    id: parts

    required property ListView view
    property Component header: null
    property Component footer: null

    visible: false

    Component {
        id: partComponent
        BoundListPart {}
    }

    Binding {
        target: parts.view
        property: "header"
        value: parts.header ? partComponent : null
    }
    Binding {
        target: parts.view
        property: "footer"
        value: parts.footer ? partComponent : null
    }
    Binding {
        target: parts.view.headerItem
        when: parts.view.headerItem !== null
        property: "content"
        value: parts.header
    }
    Binding {
        target: parts.view.footerItem
        when: parts.view.footerItem !== null
        property: "content"
        value: parts.footer
    }
}
