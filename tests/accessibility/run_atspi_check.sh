#!/usr/bin/env bash
# Runs a program with the accessibility bus (AT-SPI) up: on a virtual display (Xvfb) when there
# is none, inside a private session bus when there is none (the bus launcher and registry start on
# demand on it), with Qt's bridge to the bus switched on for the xcb platform.
set -euo pipefail
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  exec dbus-run-session -- "$0" "$@"
fi
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi
# The registry, started on demand by the session bus, types keys for its clients on this display.
dbus-update-activation-environment DISPLAY XAUTHORITY 2>/dev/null ||
  dbus-update-activation-environment DISPLAY
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
exec "$@"
