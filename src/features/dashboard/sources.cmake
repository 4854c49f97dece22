# The dashboard: today's figures, the server's and the local ones.
list(APPEND OSTREL_SOURCES
  features/dashboard/dashboard_entries.h
  features/dashboard/dashboard_figures.cpp features/dashboard/dashboard_figures.h
  features/dashboard/dashboard_page_state.cpp features/dashboard/dashboard_page_state.h
)
list(APPEND OSTREL_QML_FILES features/dashboard/DashboardPage.qml)
