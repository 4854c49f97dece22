pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Ostrel.Kit
import Ostrel.Services
import Ostrel.Features

// The Sell area: the counter's search over the active products shown as tiles in a virtualised
// grid (only visible tiles exist), the cart's list beside the grid on wide windows (a sheet from
// the bottom bar on narrow ones), and a bar with the cart's units, its total, the cash received
// and the change due, parking the cart and the parked carts, the payment step and the cash
// checkout. Discounts are given per line and on the whole sale. A barcode scanner and the keys
// F2 / Ctrl+F (search), F4 (park), F6 (parked carts), F8 (sale discount), F9 / Ctrl+Enter (cash
// checkout) and F10 (payment) work while the area is shown.
Item {
    id: page

    // The signed-in session: who parks a cart or gives a discount, the cashier of each sale's
    // journal entry, and the server that checks an administrator's approval.
    property ApiClient api
    property LocalDatabase database
    // The shell's one copy of the product rows; without one the area reads its own.
    property ProductCatalogue catalogue
    property SyncService sync
    property TillPrinter till
    readonly property alias posState: screenState
    // The Sales view is asked for (the shell opens it).
    signal salesRequested()
    readonly property bool wide: screenState.cartPanelBeside(width)
    // Below this width the cash received and the change due take a row of their own.
    readonly property bool barInOneRow: width >= 760
    // Whether the cart and checkout buttons fit beside the total (after the bar's margins and the
    // gaps around the stretch between them); otherwise they take a row of their own at the end.
    // The payment button always stands in the total's row, at its right end.
    readonly property bool buttonsBesideTotal: barInOneRow
                                               || width >= 2 * 16 + totals.implicitWidth + 3 * 16
                                                  + paymentButton.implicitWidth
                                                  + barButtons.implicitWidth

    PosPageState {
        id: screenState
        objectName: "posPageState"
        api: page.api
        database: page.database
        catalogue: page.catalogue
        sync: page.sync
        till: page.till
    }
    onWideChanged: if (wide) cartSheet.close()

    BarcodeScanner {
        area: page
        enabled: page.visible
        onScanned: code => screenState.scan(code)
    }
    Shortcut {
        sequences: ["F2", "Ctrl+F"]
        enabled: page.visible
        onActivated: {
            searchField.forceActiveFocus()
            searchField.input.selectAll()
        }
    }
    Shortcut {
        sequence: "F4"
        enabled: page.visible && screenState.canPark
        onActivated: parkDialog.open()
    }
    Shortcut {
        sequence: "F6"
        enabled: page.visible
        onActivated: parkedDialog.open()
    }
    Shortcut {
        sequences: ["F9", "Ctrl+Return", "Ctrl+Enter"]
        enabled: page.visible
        onActivated: screenState.checkout()
    }
    Shortcut {
        sequence: "F10"
        enabled: page.visible && screenState.canCheckout
        onActivated: paymentDialog.start()
    }
    Shortcut {
        sequence: "F8"
        enabled: page.visible && screenState.canCheckout
        onActivated: discountDialog.openFor("", "")
    }

    // One line of the cart: name and amount, then lower, quantity, raise and remove.
    component CartLine: ColumnLayout {
        id: line

        required property string productId
        required property string name
        required property string quantityText
        required property string amountText
        required property string discountText
        required property bool canRaise

        objectName: "cartLine_" + productId
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppText {
                objectName: "lineName"
                Layout.fillWidth: true
                text: line.name
                textStyle: "bodyLarge"
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            AppText {
                objectName: "lineAmount"
                text: line.amountText
                textStyle: "titleMedium"
                font.weight: Font.Bold
                Accessible.name: "Amount " + text
            }
        }
        AppText {
            objectName: "lineDiscount"
            visible: line.discountText !== ""
            text: "Discount " + line.discountText
            textStyle: "bodySmall"
            color: AppTheme.light.primary
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 4
            IconButton {
                objectName: "lowerButton"
                iconName: "remove"
                tooltip: "Lower quantity"
                enabled: !screenState.checkingOut
                Accessible.name: tooltip + ", " + line.name
                onClicked: screenState.lower(line.productId)
            }
            AppText {
                objectName: "lineQuantity"
                Layout.minimumWidth: 28
                horizontalAlignment: Text.AlignHCenter
                text: line.quantityText
                textStyle: "titleMedium"
                Accessible.name: "Quantity " + text
            }
            IconButton {
                objectName: "raiseButton"
                iconName: "add"
                tooltip: "Raise quantity"
                enabled: !screenState.checkingOut && line.canRaise
                Accessible.name: tooltip + ", " + line.name
                onClicked: screenState.raise(line.productId)
            }
            Item { Layout.fillWidth: true }
            IconButton {
                objectName: "lineDiscountButton"
                iconName: "local_offer"
                tooltip: "Discount"
                enabled: !screenState.checkingOut
                Accessible.name: tooltip + ", " + line.name
                onClicked: discountDialog.openFor(line.productId, line.name)
            }
            IconButton {
                objectName: "removeButton"
                iconName: "delete_outline"
                tooltip: "Remove from cart"
                enabled: !screenState.checkingOut
                Accessible.name: tooltip + ", " + line.name
                onClicked: screenState.remove(line.productId)
            }
        }
    }

    // The cart's heading, and a word when it holds nothing.
    component CartHeading: ColumnLayout {
        spacing: 8

        RowLayout {
            Layout.fillWidth: true
            AppText {
                Layout.fillWidth: true
                text: "Cart"
                textStyle: "titleLarge"
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            TextButton {
                objectName: "saleDiscountButton"
                visible: screenState.cartLines.count > 0
                text: "Sale discount"
                iconName: "local_offer"
                enabled: !screenState.checkingOut
                onClicked: discountDialog.openFor("", "")
            }
        }
        AppText {
            objectName: "emptyCartText"
            visible: screenState.cartLines.count === 0
            text: "The cart is empty."
            color: AppTheme.light.onSurfaceVariant
        }
        // What a resumed cart could not bring back, until it is dismissed or the cart is done.
        RowLayout {
            visible: screenState.resumeNotice !== ""
            Layout.fillWidth: true
            spacing: 4
            AppText {
                objectName: "resumeNoticeText"
                Layout.fillWidth: true
                text: screenState.resumeNotice
                color: AppTheme.light.error
                Accessible.role: Accessible.AlertMessage
                Accessible.name: text
            }
            IconButton {
                objectName: "dismissResumeNoticeButton"
                Layout.alignment: Qt.AlignTop
                iconName: "close"
                tooltip: "Dismiss"
                onClicked: screenState.dismissResumeNotice()
            }
        }
    }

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
        // The card's tap area is the one button a screen reader meets, named by this.
        Accessible.name: name + ", Stock " + screenState.plainNumber(stockQuantity) + ", price "
                         + screenState.plainNumber(sellingPrice)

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

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            ColumnLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 0

                AppTextField {
                    id: searchField
                    objectName: "searchField"
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 16
                    Layout.topMargin: 16
                    hint: "Search product, SKU, or barcode"
                    leadingIcon: "search"
                    text: screenState.searchText
                    onTextEdited: screenState.searchText = text
                    onAccepted: {
                        screenState.acceptSearch()
                        // The next text typed replaces this one.
                        searchField.input.selectAll()
                    }
                    Keys.onEscapePressed: screenState.clearSearch()
                    trailing: IconButton {
                        objectName: "clearSearchButton"
                        visible: searchField.text.length > 0
                        iconName: "close"
                        tooltip: "Clear search"
                        Accessible.name: tooltip
                        onClicked: screenState.clearSearch()
                    }
                }

                Item {
                    id: gridArea
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    readonly property real innerWidth: width - 2 * screenState.gridMargin

                    GridView {
                        id: grid
                        objectName: "productGrid"
                        readonly property int columns: screenState.columnsFor(gridArea.innerWidth)
                        // Each cell is a tile and the gap after it; the last column's gap lies in
                        // the right margin. The half pixel keeps rounding from dropping a column.
                        x: screenState.gridMargin
                        width: cellWidth * columns + 0.5
                        height: parent.height
                        topMargin: screenState.gridMargin
                        bottomMargin: screenState.gridMargin - screenState.tileGap
                        cellWidth: screenState.cellWidthFor(gridArea.innerWidth)
                        cellHeight: screenState.tileHeight + screenState.tileGap
                        clip: true
                        boundsBehavior: Flickable.StopAtBounds
                        model: screenState.tiles
                        ScrollBar.vertical: ScrollBar {}
                        delegate: ProductTile {
                            width: grid.cellWidth - screenState.tileGap
                            height: screenState.tileHeight
                        }
                    }
                }
            }

            Rectangle {
                visible: page.wide
                Layout.fillHeight: true
                implicitWidth: 1
                color: AppTheme.light.outlineVariant
            }

            Rectangle {
                objectName: "cartPanel"
                visible: page.wide
                Layout.fillHeight: true
                Layout.preferredWidth: screenState.cartPanelWidth
                color: AppTheme.light.cardColor

                ColumnLayout {
                    anchors.fill: parent
                    anchors.margins: 16
                    spacing: 8

                    CartHeading {}
                    ListView {
                        id: cartList
                        objectName: "cartLines"
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        clip: true
                        spacing: 12
                        boundsBehavior: Flickable.StopAtBounds
                        model: screenState.cartLines
                        delegate: CartLine { width: ListView.view.width }
                        ScrollBar.vertical: ScrollBar {}
                        // Lines change in place and the list stays where it is; only a product
                        // just added is brought into view.
                        Connections {
                            target: screenState
                            function onCartLineAdded(row) {
                                cartList.positionViewAtIndex(row, ListView.Contain)
                            }
                        }
                    }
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

            GridLayout {
                id: bar
                anchors.fill: parent
                anchors.leftMargin: 16
                anchors.rightMargin: 16
                anchors.topMargin: 12
                anchors.bottomMargin: 12
                columnSpacing: 16
                rowSpacing: 8

                ColumnLayout {
                    id: totals
                    Layout.row: 0
                    Layout.column: 0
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
                    AppText {
                        objectName: "saleDiscountText"
                        visible: screenState.hasDiscount
                        text: "Subtotal " + screenState.subtotalText
                              + (screenState.saleDiscountText !== ""
                                 ? ", discount " + screenState.saleDiscountText : "")
                        textStyle: "bodySmall"
                        color: AppTheme.light.primary
                    }
                }
                // The cash received and the change due: beside the total, or on a row of their own
                // across the bar when the window is narrow.
                RowLayout {
                    Layout.row: page.barInOneRow ? 0 : 1
                    Layout.column: page.barInOneRow ? 1 : 0
                    Layout.columnSpan: page.barInOneRow ? 1 : 5
                    spacing: 16

                    AppTextField {
                        id: cashField
                        objectName: "cashReceivedField"
                        Layout.preferredWidth: 180
                        label: "Cash received"
                        dense: true
                        inputMethodHints: Qt.ImhFormattedNumbersOnly
                        text: screenState.cashReceived
                        onTextEdited: screenState.cashReceived = text
                    }
                    AppText {
                        objectName: "changeText"
                        visible: text !== ""
                        text: screenState.changeText
                        textStyle: "titleMedium"
                        font.weight: Font.Bold
                        color: screenState.changeMissing ? AppTheme.light.error
                                                         : AppTheme.light.primary
                    }
                }
                Item {
                    Layout.row: 0
                    Layout.column: 2
                    Layout.fillWidth: true
                }
                // Beside the total, or on a last row of their own, at its right end, when the
                // window is too narrow for both.
                TonalButton {
                    id: paymentButton
                    objectName: "paymentButton"
                    Layout.row: 0
                    Layout.column: 3
                    // Up to the bar's right end when the buttons after it take a row of their own.
                    Layout.columnSpan: page.buttonsBesideTotal ? 1 : 2
                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                    text: "Payment"
                    iconName: "credit_card"
                    enabled: screenState.canCheckout
                    Accessible.name: text
                    onClicked: paymentDialog.start()
                }
                RowLayout {
                    id: barButtons
                    Layout.row: page.buttonsBesideTotal ? 0 : 2
                    Layout.column: page.buttonsBesideTotal ? 4 : 0
                    Layout.columnSpan: page.buttonsBesideTotal ? 1 : 5
                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                    spacing: 16

                    // With their words where the bar has room.
                    TonalButton {
                        objectName: "parkButton"
                        visible: page.barInOneRow
                        text: "Park"
                        iconName: "pause_circle_outline"
                        enabled: screenState.canPark
                        Accessible.name: "Park cart"
                        onClicked: parkDialog.open()
                    }
                    TonalButton {
                        objectName: "parkedCartsButton"
                        visible: page.barInOneRow
                        text: "Parked (" + screenState.parkedCarts.count + ")"
                        iconName: "restore"
                        Accessible.name: "Parked carts, " + screenState.parkedCarts.count
                        onClicked: parkedDialog.open()
                    }
                    // On a narrow bar parking, the parked carts and the Sales view share one
                    // menu, so the cart and checkout buttons keep their words.
                    IconButton {
                        id: moreButton
                        objectName: "sellMoreButton"
                        visible: !page.barInOneRow
                        variant: "tonal"
                        iconName: "more_vert"
                        tooltip: "Park, parked carts, sales"
                        onClicked: moreMenu.popup(moreButton, 0, moreButton.height)

                        AppMenu {
                            id: moreMenu
                            AppMenuItem {
                                objectName: "parkMenuItem"
                                text: "Park cart (F4)"
                                iconName: "pause_circle_outline"
                                enabled: screenState.canPark
                                onTriggered: parkDialog.open()
                            }
                            AppMenuItem {
                                objectName: "parkedCartsMenuItem"
                                text: "Parked carts (" + screenState.parkedCarts.count + ")"
                                iconName: "restore"
                                onTriggered: parkedDialog.open()
                            }
                            AppMenuItem {
                                objectName: "salesMenuItem"
                                text: "Sales (F7)"
                                iconName: "history"
                                onTriggered: page.salesRequested()
                            }
                        }
                    }
                    IconButton {
                        objectName: "salesButton"
                        visible: page.barInOneRow
                        iconName: "history"
                        tooltip: "Sales: find, print again, return (F7)"
                        Accessible.name: "Sales"
                        onClicked: page.salesRequested()
                    }
                    TonalButton {
                        objectName: "cartButton"
                        visible: !page.wide
                        text: "Cart"
                        iconName: "shopping_cart"
                        Accessible.name: "Cart, " + screenState.unitsText
                        onClicked: cartSheet.open()
                    }
                    FilledButton {
                        objectName: "checkoutButton"
                        text: "Cash checkout"
                        iconName: "payment"
                        enabled: screenState.canCheckout
                        Accessible.name: text
                        onClicked: screenState.checkout()
                    }
                }
            }
        }
    }

    ParkCartDialog {
        id: parkDialog
        posState: screenState
    }
    ParkedCartsDialog {
        id: parkedDialog
        posState: screenState
    }

    // The cart on narrow windows: the same lines in a sheet from the bottom, which scrolls when
    // they do not fit. Every line exists at once, so the sheet knows its height before it rises.
    BottomSheet {
        id: cartSheet
        objectName: "cartSheet"
        accessibleName: "Cart"

        ColumnLayout {
            x: 24
            width: parent.width - 48
            spacing: 12

            CartHeading {}
            Repeater {
                model: screenState.cartLines
                delegate: CartLine { Layout.fillWidth: true }
            }
        }
    }

    PaymentDialog {
        id: paymentDialog
        posState: screenState
        // The sale is written: the step is done.
        Connections {
            target: screenState
            function onLastReceiptNumberChanged() { paymentDialog.close() }
        }
    }
    DiscountDialog {
        id: discountDialog
        posState: screenState
    }
}
