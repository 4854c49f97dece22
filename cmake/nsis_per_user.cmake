# The Windows installer installs for the current user only (no administrator rights): CMake's own
# NSIS template, with the execution level, the shell-variable context and the default folder set
# for one user. Written into the build tree and put first on the module path, where CPack looks
# for NSIS.template.in.
set(_nsis_template "${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in")
file(READ "${_nsis_template}" _nsis)
foreach(_pair
    "RequestExecutionLevel admin|RequestExecutionLevel user"
    "SetShellVarContext all|SetShellVarContext current"
    "StrCpy $INSTDIR \"$DOCUMENTS\\@CPACK_PACKAGE_INSTALL_DIRECTORY@\"|StrCpy $INSTDIR \"@CPACK_NSIS_INSTALL_ROOT@\\@CPACK_PACKAGE_INSTALL_DIRECTORY@\"")
  string(REPLACE "|" ";" _pair "${_pair}")
  list(GET _pair 0 _from)
  list(GET _pair 1 _to)
  string(FIND "${_nsis}" "${_from}" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "NSIS template changed: '${_from}' not found in ${_nsis_template}")
  endif()
  string(REPLACE "${_from}" "${_to}" _nsis "${_nsis}")
endforeach()
file(WRITE "${CMAKE_BINARY_DIR}/nsis-per-user/NSIS.template.in" "${_nsis}")
list(PREPEND CMAKE_MODULE_PATH "${CMAKE_BINARY_DIR}/nsis-per-user")

set(CPACK_NSIS_INSTALL_ROOT "$LOCALAPPDATA\\\\Programs")
set(CPACK_NSIS_DISPLAY_NAME "Ostrel Retail")
set(CPACK_NSIS_PACKAGE_NAME "Ostrel Retail")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MODIFY_PATH OFF)
set(CPACK_NSIS_INSTALLED_ICON_NAME "ostrel-retail.exe")
# Start-menu entry: executable name, then the label shown.
set(CPACK_PACKAGE_EXECUTABLES "ostrel-retail" "Ostrel Retail")
