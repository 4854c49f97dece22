# Update check: the service, installer signature check and program start.
list(APPEND OSTREL_SOURCES
  services/app_update_service.cpp services/app_update_service.h
  services/platform/installer_signature.h
  services/platform/installer_verifier.cpp services/platform/installer_verifier.h
  services/platform/program_launcher.cpp services/platform/program_launcher.h
)
# Windows checks installers with Authenticode: the Qt-free check (also built into a test program
# with the cross compiler, see tests/windows) and its adapter. MinGW needs the two libraries named;
# MSVC takes them from the check's #pragma comment.
if(WIN32)
  list(APPEND OSTREL_SOURCES
    services/platform/authenticode_check.cpp services/platform/authenticode_check.h
    services/platform/installer_verifier_windows.cpp)
  set(OSTREL_PLATFORM_LIBS wintrust crypt32)
endif()
