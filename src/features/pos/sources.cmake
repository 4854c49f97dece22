# The Sell area: product tiles, the counter's search and barcode scanner, the cart, the change due,
# the cash checkout, the payment step and discounts, the carts parked aside, and the till's receipt
# printer and drawer.
list(APPEND OSTREL_SOURCES
  features/pos/barcode_scanner.cpp features/pos/barcode_scanner.h
  features/pos/cart.cpp features/pos/cart.h
  features/pos/cart_line_model.cpp features/pos/cart_line_model.h
  features/pos/cash_sale.cpp features/pos/cash_sale.h
  features/pos/change_due.cpp features/pos/change_due.h
  features/pos/discount.cpp features/pos/discount.h
  features/pos/discount_desk.cpp features/pos/discount_desk.h
  features/pos/key_burst.cpp features/pos/key_burst.h
  features/pos/parked_cart_codec.cpp features/pos/parked_cart_codec.h
  features/pos/parked_cart_fit.cpp features/pos/parked_cart_fit.h
  features/pos/parked_carts.cpp features/pos/parked_carts.h
  features/pos/payment_state.cpp features/pos/payment_state.h
  features/pos/pos_page_state.cpp features/pos/pos_page_state.h
  features/pos/sale_figures.cpp features/pos/sale_figures.h
  features/pos/sale_payload.cpp features/pos/sale_payload.h
  features/pos/tenders.cpp features/pos/tenders.h
  features/pos/till_printer.cpp features/pos/till_printer.h
)
list(APPEND OSTREL_QML_FILES
  features/pos/PosPage.qml
  features/pos/ParkCartDialog.qml
  features/pos/ParkedCartsDialog.qml
  features/pos/PaymentDialog.qml
  features/pos/DiscountDialog.qml
)
