# Local database and sync engine.
list(APPEND OSTREL_SOURCES
  services/database_error.cpp services/database_error.h
  services/sqlite_connection.cpp services/sqlite_connection.h
  services/database_worker.cpp services/database_worker.h services/in_order_future.h
  services/local_database_sql.cpp services/local_database_sql.h
  services/database_batch.cpp services/database_batch.h
  services/journal/sale_journal_sql.cpp services/journal/sale_journal_sql.h
  services/journal/sale_journal.cpp services/journal/sale_journal.h
  services/local_database.cpp services/local_database.h
  services/receipt_number.cpp services/receipt_number.h
  services/product_row.h
  services/text_block.cpp services/text_block.h
  services/outbox_row.h
  services/parked_cart_row.h
  services/parked_cart_store.cpp services/parked_cart_store.h
  services/sync_service.cpp services/sync_service.h
  services/platform/connectivity.h
  services/platform/connectivity_network_information.cpp
  services/platform/connectivity_network_information.h
)
