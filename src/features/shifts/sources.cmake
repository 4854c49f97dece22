# The till's shifts: opening with a float, pay-ins and pay-outs, the X and Z reports, the close.
list(APPEND OSTREL_SOURCES
  features/shifts/shift_movement_row.h
  features/shifts/shift_state.cpp features/shifts/shift_state.h
)
list(APPEND OSTREL_QML_FILES features/shifts/ShiftPage.qml)
