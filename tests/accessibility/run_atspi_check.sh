#!/usr/bin/env bash
# Runs a program with the accessibility bus (AT-SPI) up and Qt's bridge to it switched on (xcb
# platform): on a virtual display (Xvfb) when there is none, inside a private D-Bus session with a
# throwaway HOME and an unlocked throwaway keyring (the token store needs one).
#
# The session is always a fresh one, made after the display: the accessibility bus launcher and
# its registry start on demand and keep the environment of that moment for good. On a shared bus
# an earlier program may have started them without a display (or on one that is gone since), and
# the registry then drops every key it is asked to type.
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"
fi
if [ -z "${OSTREL_ATSPI_SESSION:-}" ]; then
  home=$(mktemp -d)
  trap 'rm -rf "$home"' EXIT
  mkdir -m 700 "$home/run"
  status=0
  OSTREL_ATSPI_SESSION=1 HOME="$home" XDG_RUNTIME_DIR="$home/run" dbus-run-session -- bash -c '
    printf "%s" a11y-check | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec "$@"' bash "$0" "$@" || status=$?
  exit "$status"
fi
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
exec "$@"
