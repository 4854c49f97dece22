# What the app's packages say about themselves; shared by the app's packaging and the installer
# script check (tests/packaging).
set(CPACK_PACKAGE_NAME "ostrel-retail")
set(CPACK_PACKAGE_VENDOR "Ostrel Retail")
set(CPACK_PACKAGE_CONTACT "Ostrel Retail developers <dev@ostrel.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Point of sale and back office for small shops")
string(REGEX REPLACE "\\+.*$" "" CPACK_PACKAGE_VERSION "${OSTREL_VERSION}")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Ostrel Retail")
set(CPACK_COMPONENTS_ALL app)
set(CPACK_DEB_COMPONENT_INSTALL OFF)
set(CPACK_STRIP_FILES ON)

# Debian: shared-library dependencies are worked out from the binary; the QML modules, platform
# plug-ins and the secret-service client it loads at run time are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SECTION "misc")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, \
qml6-module-qtquick-templates, qml6-module-qtquick-window, qml6-module-qtqml-workerscript, \
qml6-module-qtqml-models, qml6-module-qtqml, qt6-qpa-plugins, \
ca-certificates")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring")

