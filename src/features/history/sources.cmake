# Sales history and returns: the Sales view over the till's journal, and a return's money,
# payload and local transaction.
list(APPEND OSTREL_SOURCES
  features/history/return_arithmetic.cpp features/history/return_arithmetic.h
  features/history/sale_return.cpp features/history/sale_return.h
  features/history/return_recorder.cpp features/history/return_recorder.h
  features/history/journal_receipt.cpp features/history/journal_receipt.h
  features/history/history_entries.h
  features/history/history_page_state.cpp features/history/history_page_state.h
)
list(APPEND OSTREL_QML_FILES features/history/SalesPage.qml)
