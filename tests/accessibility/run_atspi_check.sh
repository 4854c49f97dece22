#!/usr/bin/env bash
# Runs a program with the accessibility bus (AT-SPI) up and Qt's bridge to it switched on (xcb
# platform). Without a session bus it makes a private one with a throwaway HOME and an unlocked
# throwaway keyring (the token store needs one), as scripts/test.sh does; without a display it
# runs on a virtual one (Xvfb). The bus launcher and the registry start on demand on the session
# bus; nothing outlives the run.
set -euo pipefail
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  home=$(mktemp -d)
  trap 'rm -rf "$home"' EXIT
  mkdir -m 700 "$home/run"
  status=0
  HOME="$home" XDG_RUNTIME_DIR="$home/run" dbus-run-session -- bash -c '
    printf "%s" a11y-check | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec "$@"' bash "$0" "$@" || status=$?
  exit "$status"
fi
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi
# The registry types keys for its clients on this display.
dbus-update-activation-environment DISPLAY XAUTHORITY 2>/dev/null ||
  dbus-update-activation-environment DISPLAY
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
exec "$@"
