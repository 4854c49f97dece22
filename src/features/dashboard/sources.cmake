# The signed-in shell (areas, sync status, menu, update dialog, welcome tour) and the dashboard.
list(APPEND OSTREL_SOURCES
  features/dashboard/dashboard_figures.cpp features/dashboard/dashboard_figures.h
  features/dashboard/dashboard_page_state.cpp features/dashboard/dashboard_page_state.h
  features/dashboard/home_shell_state.cpp features/dashboard/home_shell_state.h
  features/dashboard/update_dialog_state.cpp features/dashboard/update_dialog_state.h
  features/dashboard/welcome_tour_state.cpp features/dashboard/welcome_tour_state.h
)
list(APPEND OSTREL_QML_FILES
  features/dashboard/DashboardPage.qml
  features/dashboard/HomeShell.qml
  features/dashboard/UpdateDialog.qml
  features/dashboard/WelcomeTour.qml
)
