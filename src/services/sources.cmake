# HTTP access to the server, the token store and preferences; the local database, the sync engine
# and the update check are listed in database.cmake and update.cmake.
list(APPEND OSTREL_SOURCES
  services/api_error.cpp services/api_error.h
  services/http_client.cpp services/http_client.h
  services/connection_timer.cpp services/connection_timer.h
  services/json_reply.cpp services/json_reply.h
  services/api_client.cpp services/api_client.h
  services/jwt_expiry.cpp services/jwt_expiry.h
  services/server_config.cpp services/server_config.h
  services/server_choice.cpp services/server_choice.h
  services/certificate_fingerprint.cpp services/certificate_fingerprint.h
  services/server_probe.cpp services/server_probe.h
  services/database_initializer_io.cpp services/database_initializer_io.h
  services/fire_and_forget.h
  services/platform/token_store.h
  services/platform/keychain_token_store.cpp services/platform/keychain_token_store.h
  services/platform/preferences.cpp services/platform/preferences.h
)
include(${CMAKE_CURRENT_LIST_DIR}/database.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/update.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/receipts.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/shifts.cmake)
