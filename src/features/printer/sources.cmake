# The "Printer and receipt" settings page: connection and address, paper, the shop's lines on the
# receipt, and a picture of a receipt at the chosen width.
list(APPEND OSTREL_SOURCES
  features/printer/printer_address.cpp features/printer/printer_address.h
  features/printer/printer_settings_state.cpp features/printer/printer_settings_state.h
  features/printer/receipt_image.cpp features/printer/receipt_image.h
  features/printer/receipt_preview.cpp features/printer/receipt_preview.h
  features/printer/sample_receipt.cpp features/printer/sample_receipt.h
)
list(APPEND OSTREL_QML_FILES
  features/printer/PrinterSettingsPage.qml
)
