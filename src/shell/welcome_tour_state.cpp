/*
 * Steps through a fixed table of pages, with the texts and button label all read from the current
 * index. back() and advance() keep that index between 0 and 4, so the table lookups need no check
 * of their own. Once the tour has closed, its actions do nothing.
 */
#include "welcome_tour_state.h"

// The order matters: inventoryPage is 1, so the inventory page has to stay second. pageCount()
// must match the number of entries.
const WelcomeTourState::Page WelcomeTourState::pages[5] = {
    {"storefront", "Welcome to Ostrel Retail",
     "Use one app to sell, manage stock, create business documents, work offline, and sync when "
     "your connection returns."},
    {"inventory_2", "Create your inventory",
     "Open Inventory and select Add product. Enter the name, SKU, selling price, cost price, "
     "opening stock, and low-stock alert."},
    {"tune", "Receive and correct stock",
     "Use Adjust on any inventory item to receive deliveries, remove damaged units, or correct a "
     "stock count."},
    {"point_of_sale", "Make a sale",
     "Open Sell, scan a barcode or choose a product, select the payment method, and complete the "
     "sale."},
    {"description", "Create business documents",
     "Open Documents to prepare quotations, proformas, invoices, delivery notes, credit notes, and "
     "receipts."},
};

WelcomeTourState::WelcomeTourState(QObject* parent) : QObject(parent) {}

QString WelcomeTourState::iconName() const {
    return QString::fromLatin1(pages[m_page].icon);
}

QString WelcomeTourState::title() const {
    return QString::fromUtf8(pages[m_page].title);
}

QString WelcomeTourState::text() const {
    return QString::fromUtf8(pages[m_page].text);
}

QString WelcomeTourState::mainLabel() const {
    return m_page == pageCount() - 1 ? QStringLiteral("Start using Ostrel Retail")
                                     : QStringLiteral("Next");
}

void WelcomeTourState::back() {
    if (m_open && m_page > 0) {
        --m_page;
        emit pageChanged();
    }
}

void WelcomeTourState::advance() {
    if (!m_open) {
        return;
    }
    // With five pages the last index is 4; closing there keeps the index from running past the
    // table.
    if (m_page == pageCount() - 1) {
        close();
        return;
    }
    ++m_page;
    emit pageChanged();
}

void WelcomeTourState::openInventory() {
    if (!m_open || m_page != inventoryPage) {
        return;
    }
    emit openInventoryRequested();
    close();
}

// Has no guard of its own: callers check m_open first, so that closed() goes out once.
void WelcomeTourState::close() {
    m_open = false;
    emit openChanged();
    emit closed();
}
