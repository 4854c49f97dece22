# Sales history and returns: a return's money, payload and local transaction.
list(APPEND OSTREL_SOURCES
  features/history/return_arithmetic.cpp features/history/return_arithmetic.h
  features/history/sale_return.cpp features/history/sale_return.h
  features/history/return_recorder.cpp features/history/return_recorder.h
)
