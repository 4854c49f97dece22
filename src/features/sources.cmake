# What the areas share: the services their states are handed.
list(APPEND OSTREL_SOURCES features/area_services.h)
# Reloads that follow the local database's change announcements.
list(APPEND OSTREL_SOURCES features/coalesced_reload.h features/coalesced_reload.cpp)
# The product list behind the Sell grid, the stock list and the document editor's product picker.
list(APPEND OSTREL_SOURCES features/product_list_model.cpp features/product_list_model.h)
# The one copy of the product rows every area lists from, and the search matched on it.
list(APPEND OSTREL_SOURCES
  features/product_catalogue.cpp features/product_catalogue.h
  features/product_search.cpp features/product_search.h
)
# The legal pages opened from the sign-in screen, the shell's menu and the documents area.
list(APPEND OSTREL_SOURCES features/legal_links.cpp features/legal_links.h)
# Typed rows for QML: the figure cards of the areas' headers, segmented-button entries, and a list
# model of gadget rows that updates in place.
list(APPEND OSTREL_SOURCES
  features/metric_tile.h
  features/segment_entry.h
  features/gadget_list_model.cpp features/gadget_list_model.h
)
