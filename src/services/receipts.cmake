# The till's receipts: the printer settings and what a sale's receipt says.
list(APPEND OSTREL_SOURCES
  services/receipts/receipt_settings.cpp services/receipts/receipt_settings.h
  services/receipts/receipt_content.cpp services/receipts/receipt_content.h
  services/receipts/drawer_journal.cpp services/receipts/drawer_journal.h
)
