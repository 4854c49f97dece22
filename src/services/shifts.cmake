# The till's shifts: the cash-up arithmetic shared by the X and Z reports.
list(APPEND OSTREL_SOURCES
  services/shifts/shift_report.cpp services/shifts/shift_report.h
  services/shifts/shift_store.cpp services/shifts/shift_store.h
  services/receipts/shift_report_content.cpp services/receipts/shift_report_content.h
)
