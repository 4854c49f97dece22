#pragma once

#include "cart.h"
#include "cart_line_model.h"
#include "cash_sale.h"
#include "change_due.h"
#include "discount_desk.h"
#include "features/area_services.h"
#include "features/coalesced_reload.h"
#include "features/product_list_model.h"
#include "parked_carts.h"
#include "payment_state.h"
#include "sale_figures.h"
#include "services/local_database.h"
#include "services/receipts/receipt_content.h"
#include "services/sync_service.h"
#include "tenders.h"
#include "till_printer.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QVariantMap>
#include <qcoro/qcorotask.h>
#include <qqmlintegration.h>

// The Sell area's state: the active products as last read, the counter's search over them, the
// cart (filled by taps, scans and the search, fixed in the cart's list), its value and the change
// due, and the cash checkout that records the cart as one sale in the outbox and lowers the local
// stock, so selling works without a connection. The shell makes it once and keeps it while the
// user switches areas; the cart lives as long as the shell.
class PosPageState : public AreaServices, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(ProductListModel* products READ products CONSTANT)
    // What the grid shows: the products matching the search, or all of them without one.
    Q_PROPERTY(ProductListModel* tiles READ tiles NOTIFY tilesChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    // The cart's lines for its list, in the order they were first added, updated in place.
    Q_PROPERTY(CartLineModel* cartLines READ cartLines CONSTANT)
    Q_PROPERTY(
        QString cashReceived READ cashReceived WRITE setCashReceived NOTIFY cashReceivedChanged)
    Q_PROPERTY(QString changeText READ changeText NOTIFY changeChanged)
    // Whether the change text says what is missing (the cash is less than the total).
    Q_PROPERTY(bool changeMissing READ changeMissing NOTIFY changeChanged)
    Q_PROPERTY(double cartPanelWidth READ cartPanelWidthValue CONSTANT)
    // The grid's geometry, the same figures columnsFor and cellWidthFor count with.
    Q_PROPERTY(double gridMargin READ gridMarginValue CONSTANT)
    Q_PROPERTY(double tileGap READ tileGapValue CONSTANT)
    Q_PROPERTY(double tileHeight READ tileHeightValue CONSTANT)
    // Product id -> quantity, for the tiles' badges.
    Q_PROPERTY(QVariantMap cart READ cartMap NOTIFY cartChanged)
    Q_PROPERTY(double total READ total NOTIFY cartChanged)
    // With a discount in the cart: the lines after their discounts, and the sale's discount.
    Q_PROPERTY(bool hasDiscount READ hasDiscount NOTIFY cartChanged)
    Q_PROPERTY(QString subtotalText READ subtotalText NOTIFY cartChanged)
    Q_PROPERTY(QString saleDiscountText READ saleDiscountText NOTIFY cartChanged)
    // The payment step's tenders, and the discounts given at the counter.
    Q_PROPERTY(PaymentState* payment READ payment CONSTANT)
    Q_PROPERTY(DiscountDesk* discounts READ discounts CONSTANT)
    Q_PROPERTY(QString unitsText READ unitsText NOTIFY cartChanged)
    Q_PROPERTY(QString totalText READ totalText NOTIFY cartChanged)
    Q_PROPERTY(bool checkingOut READ checkingOut NOTIFY checkingOutChanged)
    Q_PROPERTY(bool canCheckout READ canCheckout NOTIFY canCheckoutChanged)
    Q_PROPERTY(QString lastReceiptNumber READ lastReceiptNumber NOTIFY lastReceiptNumberChanged)
    // The carts put aside at this till, and what resuming one could not bring back.
    Q_PROPERTY(ParkedCarts* parkedCarts READ parkedCarts CONSTANT)
    Q_PROPERTY(bool canPark READ canPark NOTIFY canCheckoutChanged)
    Q_PROPERTY(QString resumeNotice READ resumeNotice NOTIFY resumeNoticeChanged)
    // The till's printer: each committed sale's receipt goes there (the shell's; none prints).
    Q_PROPERTY(TillPrinter* till READ till WRITE setTill NOTIFY tillChanged)

public:
    static constexpr const char* savedMessage = "Sale saved. It will sync automatically.";
    // The saved message's action when a printer is set: the sale's receipt once more.
    static constexpr const char* reprintAction = "Reprint";
    static constexpr const char* openShiftMessage =
        "Open a shift to sell. Shifts are under the menu.";
    static constexpr const char* unknownCodeMessage = "No product with code ";
    // A cart line whose product left the list since it was added (a pull deactivated it).
    static constexpr const char* unlistedName = "Product no longer for sale";
    // A scanned unit the stock rule refuses, followed by the products' names.
    static constexpr const char* noMoreStockMessage = "Not added, no more in stock: ";
    static constexpr const char* parkedMessage = "Cart parked: ";
    static constexpr const char* resumedMessage = "Cart resumed: ";
    static constexpr const char* cartInUseMessage =
        "Park or check out the cart at the counter first, then resume another.";
    // From this width on the cart's list stands beside the grid, this wide; below it the cart
    // opens as a sheet from the bottom bar.
    static constexpr double cartPanelBreakpoint = 840;
    static constexpr double cartPanelWidth = 320;
    // The grid: a tile of at most 220 plus a 12-pixel gap per column, 145 high, 16 of margin.
    static constexpr double columnExtent = 232;
    static constexpr double tileGap = 12;
    static constexpr double tileHeight = 145;
    static constexpr double gridMargin = 16;

    explicit PosPageState(QObject* parent = nullptr);

    ProductListModel* products() { return &m_products; }
    ProductListModel* tiles() { return m_showMatches ? &m_matches : &m_products; }

    const Cart& cart() const { return m_cart; }
    // Product id → quantity, for the tiles: a lookup table each tile indexes with its own product
    // id (QML has no typed map), so a tile's badge follows the cart without a call per change.
    QVariantMap cartMap() const { return m_cartMap; }
    // The cart's value: for every listed product, its cart quantity times its selling price less
    // the line's discount, summed in list order, less the sale's discount, in the money rule and
    // never below 0 (see salefigures).
    double total() const { return m_total; }
    bool hasDiscount() const { return m_figures.hasDiscount(); }
    QString subtotalText() const;
    QString saleDiscountText() const;
    PaymentState* payment() { return &m_payment; }
    DiscountDesk* discounts() { return &m_discounts; }
    // The cart's figures were the product's line (or, for an empty id, the whole cart) to carry
    // this discount instead of its own.
    salefigures::Figures figuresWith(const QString& productId, const Discount& discount) const;
    // Puts the discount on the product's line, or on the whole cart for an empty id. False when
    // the product is not in the cart or a checkout is being written.
    bool applyDiscount(const QString& productId, const Discount& discount);
    // The till's limit for cashiers' discounts, in % (the default without a till).
    double discountLimitPercent() const;
    // "<units> items" (no singular) and the total, both whole numbers, halves away from zero.
    QString unitsText() const;
    QString totalText() const;
    bool checkingOut() const { return m_checkingOut; }
    // A cart holding at least one listed product, and no checkout being written. A cart whose
    // products have all left the list (a pull deactivated them) has nothing to sell.
    bool canCheckout() const { return !soldLines().empty() && !m_checkingOut; }
    // The receipt number of the last sale this area recorded ("K7QM2-000123"), the one the sale's
    // payload carries; empty before the first. Set as soon as the sale is committed, while the
    // cart still holds what was sold.
    QString lastReceiptNumber() const { return m_lastReceiptNumber; }

    // The counter's search: the same matching as the stock list (name, SKU or barcode). Setting
    // it reads the matches; the cart is not touched.
    QString searchText() const { return m_searchText; }
    void setSearchText(const QString& text);
    Q_INVOKABLE void clearSearch() { setSearchText({}); }
    // Enter in the search: adds the only match like a scan. With the matches of the current text
    // still being read, it adds once they are there.
    Q_INVOKABLE void acceptSearch();

    // A scanned code: one unit of the active product whose barcode is the code, else whose SKU
    // is, under the stock rule; an unknown code shows "No product with code <code>" and a unit
    // the stock rule refuses says so. A unit scanned while a checkout is being written goes into
    // the next cart once the checkout is done.
    Q_INVOKABLE void scan(const QString& code);
    QCoro::Task<void> scanAsync(const QString& code);

    CartLineModel* cartLines() { return &m_cartLines; }
    // The cart's list: one unit more (the stock rule), one unit less (the line leaves at 0), the
    // line removed. Refused while a checkout is being written.
    Q_INVOKABLE bool raise(const QString& productId) { return addToCart(productId); }
    Q_INVOKABLE bool lower(const QString& productId);
    Q_INVOKABLE bool remove(const QString& productId);

    // "Cash received" as typed, and the change due for it ("Change 500", "Missing 500", or
    // nothing). Emptied with the cart; never stored or sent.
    QString cashReceived() const { return m_cashReceived; }
    void setCashReceived(const QString& text);
    QString changeText() const { return changeDue().text; }
    bool changeMissing() const { return changeDue().missing; }

    // Whether the cart's list stands beside the grid at this width of the area.
    Q_INVOKABLE bool cartPanelBeside(double areaWidth) const {
        return areaWidth >= cartPanelBreakpoint;
    }
    static double cartPanelWidthValue() { return cartPanelWidth; }
    static double gridMarginValue() { return gridMargin; }
    static double tileGapValue() { return tileGap; }
    static double tileHeightValue() { return tileHeight; }

    // Starts following the catalogue, once, when the database is known.
    void start();
    // Reads the catalogue again unless a read since the latest change has it (a failing read
    // keeps the list); the grid and the search's matches follow, the cart is not touched. The
    // catalogue also reads after every write the database announces, so the grid is current
    // whether the area is shown or not.
    QCoro::Task<void> load();
    // A tile takes taps only while the product's stock is greater than its cart quantity.
    Q_INVOKABLE bool takesTaps(double stockQuantity, double cartQuantity) const {
        return stockQuantity > cartQuantity;
    }
    // Whether a tap on the product adds a unit: when its tile takes taps and no checkout is being
    // written (the cart is emptied once the write is done, which would lose the unit).
    Q_INVOKABLE bool canAdd(const QString& productId) const;
    // A tile tap: one more unit of the product; false when the tap does nothing.
    Q_INVOKABLE bool addToCart(const QString& productId);

    TillPrinter* till() const { return m_till; }
    void setTill(TillPrinter* till);

    ParkedCarts* parkedCarts() { return &m_parked; }
    bool canPark() const { return !m_cart.isEmpty() && !m_checkingOut; }
    // Puts the cart aside under `name` (blank: "Parked 14:32") and empties the counter; stock and
    // outbox are not touched. Taps meanwhile wait for the next cart, as during a checkout. A
    // failing write keeps the cart and is thrown here.
    Q_INVOKABLE void park(const QString& name);
    QCoro::Task<void> parkAsync(const QString& name);
    // Brings a parked cart back into the empty counter, checked against the products as they are
    // now (see parked_cart_fit.h); what could not come back is the resume notice. A cart at the
    // counter is never mixed with a parked one: it must be parked or sold first.
    Q_INVOKABLE void resume(const QString& id);
    QCoro::Task<void> resumeAsync(const QString& id);
    QString resumeNotice() const { return m_resumeNotice; }
    Q_INVOKABLE void dismissResumeNotice() { setResumeNotice({}); }

    // The checkout button. Does nothing with an empty cart or while a checkout runs.
    Q_INVOKABLE void checkout();
    // Records the cart as one cash sale under the till's next receipt number (outbox operation
    // and stock rows in one transaction), empties the cart, hands the sale's receipt to the till's
    // printer (which prints it on its own time), shows the saved message, reloads the products
    // and starts a synchronisation without waiting. A failing write leaves the products, the
    // outbox and the cart as they were (its receipt number is skipped) and is thrown here.
    QCoro::Task<void> checkoutAsync();
    // The same with the payment step's tenders, which must cover the total: an all-cash sale
    // without a discount is recorded exactly as the cash checkout records it.
    QCoro::Task<void> completeSaleAsync(tenders::Settlement paid);

    // Grid geometry for a width inside the margins: (width / 232) rounded up columns (at least
    // one), and the cell each tile takes with its gap, so the tiles share the width equally.
    Q_INVOKABLE int columnsFor(double innerWidth) const;
    Q_INVOKABLE double cellWidthFor(double innerWidth) const;
    // A stored number as plain number text (12000 -> "12000.0"), and a whole number (a badge).
    Q_INVOKABLE QString plainNumber(double value) const;
    Q_INVOKABLE QString wholeNumber(double value) const;

    void classBegin() override {}
    void componentComplete() override { start(); }

signals:
    void cartChanged();
    // A product came into the cart: its line was added at this row of `cartLines`.
    void cartLineAdded(int row);
    void tilesChanged();
    void searchTextChanged();
    void cashReceivedChanged();
    void changeChanged();
    void checkingOutChanged();
    void canCheckoutChanged();
    void lastReceiptNumberChanged();
    void tillChanged();
    void resumeNoticeChanged();

private:
    class CheckoutRun;

    int rowOf(const QString& productId) const;
    // The catalogue, shown from now on (once connected).
    ProductCatalogue* followCatalogue();
    // The catalogue's rows are new: the grid, the cart's figures and the matches follow them.
    void showCatalogue();
    // Finds the matches of the current search text in the catalogue (none without one).
    void findMatches();
    void showMatches(bool show);
    void addSoleMatch();
    // One unit of a product scanned or picked by the search's Enter: kept for the next cart while
    // a checkout is being written, refused with a message under the stock rule.
    void addPicked(const QString& productId, const QString& name);
    void sayNoMoreStock(const QStringList& names);
    // "Sale saved", with a reprint of its receipt when a printer is set.
    void showSavedMessage(TillPrinter* till);
    // The checkout's write is over (done or failed): units picked meanwhile go into the cart.
    void checkoutEnded();
    // Reads back the sold rows into the catalogue, so every list shows the lowered stock at once.
    QCoro::Task<void> showStoredRows(const std::vector<cashsale::Line>& lines);
    // The listed products that are in the cart, in list order, with their cart quantity.
    std::vector<cashsale::Line> soldLines() const;
    // The figures of those lines with their discounts; `replacing` one discount by another.
    salefigures::Figures figuresOf(const std::vector<cashsale::Line>& lines,
                                   const QString& replacingId = {},
                                   const Discount* replacement = nullptr) const;
    // The cash checkout's one tender: the cash typed when it covers the total, else the total.
    tenders::Settlement cashSettlement() const;
    void cartUpdated();
    CartLineModel::Line cartLine(const Cart::Entry& entry) const;
    changedue::Due changeDue() const;
    // Each sold product's name as the receipt shows it, for the sales journal.
    static QHash<QString, QString> productNames(const receipts::SaleReceipt& receipt,
                                                const std::vector<cashsale::Line>& lines);
    // What the receipt of the cart, sold as `lines`, says (before the cart is emptied); the
    // number and time are the caller's.
    receipts::SaleReceipt receiptFor(const std::vector<cashsale::Line>& lines,
                                     const salefigures::Figures& figures,
                                     const tenders::Settlement& paid) const;
    void setCheckingOut(bool checkingOut);
    void setResumeNotice(const QString& notice);
    // The cart as it is parked: every line, named as the list shows it.
    parkedcart::Cart cartToPark() const;

    bool m_started = false;
    // Every listed product: the catalogue's rows as a whole (rowOf is the catalogue's index).
    ProductListModel m_products;
    QString m_searchText;
    ProductListModel m_matches;
    // The search text the matches were found for, and whether the grid shows them.
    QString m_matchesFor;
    bool m_showMatches = false;
    bool m_addSoleMatchWhenRead = false;
    Cart m_cart;
    QVariantMap m_cartMap;
    CartLineModel m_cartLines;
    // Units picked while a checkout is being written, for the next cart: product id and name.
    std::vector<std::pair<QString, QString>> m_pickedDuringCheckout;
    QString m_cashReceived;
    double m_total = 0;
    salefigures::Figures m_figures;
    bool m_checkingOut = false;
    QString m_lastReceiptNumber;
    QPointer<TillPrinter> m_till;
    ParkedCarts m_parked;
    QString m_resumeNotice;
    bool m_resuming = false;
    PaymentState m_payment{this};
    DiscountDesk m_discounts{this};
};
