# The signed-in shell (areas, sync status, menu, update dialog, welcome tour, keyboard shortcuts,
# the operations waiting to sync).
list(APPEND OSTREL_SOURCES
  shell/home_shell_state.cpp shell/home_shell_state.h
  shell/pending_operation_lines.cpp shell/pending_operation_lines.h
  shell/pending_operation_list_model.cpp shell/pending_operation_list_model.h
  shell/pending_operations_state.cpp shell/pending_operations_state.h
  shell/shell_entries.h
  shell/update_dialog_state.cpp shell/update_dialog_state.h
  shell/welcome_tour_state.cpp shell/welcome_tour_state.h
)
list(APPEND OSTREL_QML_FILES
  shell/HomeShell.qml
  shell/KeyboardShortcutsDialog.qml
  shell/PendingOperationsSheet.qml
  shell/UpdateDialog.qml
  shell/WelcomeTour.qml
)
