list(APPEND OSTREL_SOURCES
  features/auth/app_features.h
  features/auth/login_entries.h
  features/auth/login_page_state.cpp features/auth/login_page_state.h
  services/legal_links.cpp services/legal_links.h
)
list(APPEND OSTREL_QML_FILES features/auth/LoginPage.qml)
