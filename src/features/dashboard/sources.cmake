list(APPEND OSTREL_SOURCES features/dashboard/home_shell_state.cpp features/dashboard/home_shell_state.h)
list(APPEND OSTREL_QML_FILES features/dashboard/HomeShell.qml)
