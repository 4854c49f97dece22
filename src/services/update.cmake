# Update check: the service, installer signature check and program start.
list(APPEND OSTREL_SOURCES
  services/app_update_service.cpp services/app_update_service.h
  services/platform/installer_signature.h
  services/platform/installer_verifier.cpp services/platform/installer_verifier.h
  services/platform/program_launcher.cpp services/platform/program_launcher.h
)
# Windows checks installers with Authenticode (links wintrust and crypt32).
if(WIN32)
  list(APPEND OSTREL_SOURCES services/platform/installer_verifier_windows.cpp)
endif()
