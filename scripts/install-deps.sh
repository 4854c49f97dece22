#!/usr/bin/env bash
# Installs every Debian package that building, running and testing need. Idempotent: packages
# already present are skipped, and apt-get update runs once, only when something is missing.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build pkg-config clang-format ccache mold
  # Qt 6 Quick, Controls (Material), tests, offscreen and X11 platforms
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools qt6-tools-dev-tools
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-templates qml6-module-qtquick-window qml6-module-qtqml-workerscript
  qml6-module-qtqml-models qml6-module-qtqml qml6-module-qttest qml6-module-qtquick-shapes
  qt6-qpa-plugins libgl-dev libxkbcommon-dev
  # async, token store, JSON, storage, crypto, HTTPS
  qcoro-qt6-dev qtkeychain-qt6-dev nlohmann-json3-dev libsqlite3-dev sqlite3 libsodium-dev
  libssl-dev openssl libcpp-httplib-dev
  # the stand-in server's HTTP message parser and serializer (header-only)
  libboost-dev
  # fonts bundled into the app
  fonts-roboto-unhinted fonts-material-design-icons-iconfont
  # secret service and session bus for the token store; display for screenshots
  dbus dbus-x11 gnome-keyring libsecret-tools xvfb xauth x11-apps imagemagick
  # the accessibility bus and a client of it, for the screen-reader check
  at-spi2-core python3-pyatspi
  # misc used by scripts and tests
  curl procps
  # packaging: the .deb check, the Windows build path (cross compiler, wine, signing, installer)
  desktop-file-utils g++-mingw-w64-x86-64 wine64 osslsigncode nsis
  # the server's .deb: library dependencies (dpkg-shlibdeps), checking its unit (systemd-analyze)
  dpkg-dev systemd
  # headless browser printing the printable document page to PDF in the server tests
  chromium poppler-utils
  # receipt printing: serial ports, QR pictures; pseudo-terminal pairs for the serial tests
  qt6-serialport-dev libqrencode-dev socat
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
