# The signed-in shell (areas, sync status, menu, update dialog, welcome tour, keyboard shortcuts,
# the operations waiting to sync) and the dashboard.
list(APPEND OSTREL_SOURCES
  features/dashboard/dashboard_entries.h
  features/dashboard/dashboard_figures.cpp features/dashboard/dashboard_figures.h
  features/dashboard/dashboard_page_state.cpp features/dashboard/dashboard_page_state.h
  features/dashboard/home_shell_state.cpp features/dashboard/home_shell_state.h
  features/dashboard/pending_operation_lines.cpp features/dashboard/pending_operation_lines.h
  features/dashboard/pending_operation_list_model.cpp
  features/dashboard/pending_operation_list_model.h
  features/dashboard/pending_operations_state.cpp features/dashboard/pending_operations_state.h
  features/dashboard/shell_entries.h
  features/dashboard/update_dialog_state.cpp features/dashboard/update_dialog_state.h
  features/dashboard/welcome_tour_state.cpp features/dashboard/welcome_tour_state.h
)
list(APPEND OSTREL_QML_FILES
  features/dashboard/DashboardPage.qml
  features/dashboard/HomeShell.qml
  features/dashboard/KeyboardShortcutsDialog.qml
  features/dashboard/PendingOperationsSheet.qml
  features/dashboard/UpdateDialog.qml
  features/dashboard/WelcomeTour.qml
)
