import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrel

// The Sell area: the active products as tiles in a virtualised grid (only visible tiles exist),
// over a bar with the cart's units, its total and the cash checkout.
Item {
    id: page

    property LocalDatabase database
    property SyncService sync
    readonly property alias posState: screenState

    PosPageState {
        id: screenState
        objectName: "posPageState"
        database: page.database
        sync: page.sync
    }
    onVisibleChanged: if (visible) screenState.areaShown()

    // One product: name, price and stock, and the cart quantity as a badge on a cart icon.
    component ProductTile: AppCard {
        id: tile

        required property string productId
        required property string name
        required property real sellingPrice
        required property real stockQuantity
        readonly property real inCart: screenState.cart[productId] ?? 0
        readonly property bool takesTaps: !screenState.checkingOut
                                          && screenState.takesTaps(stockQuantity, inCart)

        objectName: "tile_" + productId
        interactive: takesTaps
        padding: 12
        onClicked: screenState.addToCart(productId)

        ColumnLayout {
            anchors.fill: parent
            spacing: 2

            AppText {
                Layout.fillWidth: true
                text: tile.name
                textStyle: "titleSmall"
                font.weight: Font.Bold
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Item { Layout.fillHeight: true }
            RowLayout {
                Layout.fillWidth: true
                spacing: 4

                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 0
                    AppText {
                        objectName: "price"
                        Layout.fillWidth: true
                        text: screenState.plainNumber(tile.sellingPrice)
                        textStyle: "titleMedium"
                        font.weight: Font.Bold
                        color: AppTheme.light.primary
                        elide: Text.ElideRight
                        wrapMode: Text.NoWrap
                    }
                    AppText {
                        objectName: "stock"
                        Layout.fillWidth: true
                        text: "Stock " + screenState.plainNumber(tile.stockQuantity)
                        textStyle: "bodySmall"
                        color: AppTheme.light.onSurfaceVariant
                        elide: Text.ElideRight
                        wrapMode: Text.NoWrap
                    }
                }
                Item {
                    objectName: "cartMark"
                    visible: tile.inCart > 0
                    Layout.alignment: Qt.AlignBottom
                    implicitWidth: 32
                    implicitHeight: 30

                    AppIcon {
                        anchors.left: parent.left
                        anchors.bottom: parent.bottom
                        name: "shopping_cart"
                        color: AppTheme.light.primary
                    }
                    AppBadge {
                        objectName: "badge"
                        anchors.right: parent.right
                        anchors.top: parent.top
                        text: screenState.wholeNumber(tile.inCart)
                    }
                }
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Item {
            id: gridArea
            Layout.fillWidth: true
            Layout.fillHeight: true
            readonly property real innerWidth: width - 2 * 16

            GridView {
                id: grid
                objectName: "productGrid"
                readonly property int columns: screenState.columnsFor(gridArea.innerWidth)
                // Each cell is a tile and the 12-pixel gap after it; the last column's gap lies
                // in the right margin. The half pixel keeps rounding from dropping a column.
                x: 16
                width: cellWidth * columns + 0.5
                height: parent.height
                topMargin: 16
                bottomMargin: 16 - 12
                cellWidth: screenState.cellWidthFor(gridArea.innerWidth)
                cellHeight: 145 + 12
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: screenState.products
                ScrollBar.vertical: ScrollBar {}
                delegate: ProductTile {
                    width: grid.cellWidth - 12
                    height: 145
                }
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: AppTheme.light.outlineVariant
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: bar.implicitHeight + 24
            color: AppTheme.light.cardColor

            RowLayout {
                id: bar
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.topMargin: 12
                anchors.bottomMargin: 12
                spacing: 16

                ColumnLayout {
                    spacing: 0
                    AppText {
                        objectName: "unitsText"
                        text: screenState.unitsText
                        textStyle: "bodyMedium"
                        color: AppTheme.light.onSurfaceVariant
                    }
                    AppText {
                        objectName: "totalText"
                        text: screenState.totalText
                        textStyle: "headlineMedium"
                        font.weight: Font.Black
                    }
                }
                Item { Layout.fillWidth: true }
                FilledButton {
                    objectName: "checkoutButton"
                    text: "Cash checkout"
                    iconName: "payment"
                    enabled: screenState.canCheckout
                    onClicked: screenState.checkout()
                }
            }
        }
    }
}
