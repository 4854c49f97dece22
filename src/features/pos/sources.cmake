# The Sell area: product tiles, the cart and the cash checkout.
list(APPEND OSTREL_SOURCES
  features/pos/cart.cpp features/pos/cart.h
  features/pos/cash_sale.cpp features/pos/cash_sale.h
  features/pos/pos_page_state.cpp features/pos/pos_page_state.h
)
list(APPEND OSTREL_QML_FILES features/pos/PosPage.qml)
