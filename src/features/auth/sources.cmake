list(APPEND OSTREL_SOURCES
  features/auth/app_features.h
  features/auth/login_entries.h
  features/auth/login_page_state.cpp features/auth/login_page_state.h
  features/auth/connect_page_state.cpp features/auth/connect_page_state.h
)
list(APPEND OSTREL_QML_FILES features/auth/LoginPage.qml features/auth/ConnectPage.qml)
