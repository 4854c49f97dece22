# The stock area: the product list with its filters and figures, stock adjustment and new product.
list(APPEND OSTREL_SOURCES
  features/inventory/inventory_list_model.cpp features/inventory/inventory_list_model.h
  features/inventory/inventory_page_state.cpp features/inventory/inventory_page_state.h
  features/inventory/new_product_form_state.cpp features/inventory/new_product_form_state.h
  features/inventory/stock_adjustment_state.cpp features/inventory/stock_adjustment_state.h
  features/inventory/stock_state.cpp features/inventory/stock_state.h
)
list(APPEND OSTREL_QML_FILES
  features/inventory/InventoryPage.qml
  features/inventory/NewProductDialog.qml
  features/inventory/StockAdjustmentDialog.qml
)
