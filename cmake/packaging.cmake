# Packages of the app (not of the stand-in server): a .deb on Linux (scripts/package.sh) and a
# per-user NSIS installer on Windows. Only the app, its desktop entry and its icon are installed.
install(TARGETS ostrel-retail RUNTIME DESTINATION bin COMPONENT app)
if(UNIX AND NOT APPLE)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/ostrel-retail.desktop
          DESTINATION share/applications COMPONENT app)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/ostrel-retail.svg
          DESTINATION share/icons/hicolor/scalable/apps COMPONENT app)
endif()

include(${CMAKE_CURRENT_LIST_DIR}/cpack_settings.cmake)

if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/nsis_per_user.cmake)
  set(CPACK_GENERATOR NSIS)
else()
  set(CPACK_GENERATOR DEB)
endif()
include(CPack)
