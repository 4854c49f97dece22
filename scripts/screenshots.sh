#!/usr/bin/env bash
# Renders the sign-in screen's three layouts, the step that connects the till to its shop's
# server (address, a fingerprint to confirm, a changed certificate, operations left waiting) and
# the UI kit gallery (with each of its popups) to
# PNG files under a real X window (Xvfb, OpenGL through Mesa), where every Material background is
# drawn. Usage: scripts/screenshots.sh [build-dir] [out-dir]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out="${2:-$root/screenshots/out}"
mkdir -p "$out"

cmake --build "$build" --target ostrel_screenshot -j2 >/dev/null
tool="$build/tests/app/ostrel_screenshot"

# One shot: page URL, WIDTHxHEIGHT, file name, optional popup of the gallery to open.
shot() {
    # The screen is larger than every window, so no part of a window falls off it.
    xvfb-run -a -s "-screen 0 1400x2000x24" dbus-run-session -- "$tool" "$1" "$2" "$out/$3" ${4:+"$4"} \
        2> >(grep -v -E 'dbus-daemon|XDG_RUNTIME_DIR' >&2)
    echo "$out/$3"
}

login=qrc:/Ostrel/Features/auth/LoginPage.qml
gallery=qrc:/Ostrel/Kit/GalleryPage.qml

shot "$login" 1280x800 login-wide.png
shot "$login" 1280x700 login-compact.png
# Near the wide breakpoint the feature panel is at its most crowded.
shot "$login" 900x700 login-900x700.png
shot "$login" 900x800 login-900x800.png
shot "$login" 1000x760 login-1000x760.png
shot "$login" 420x860 login-narrow.png
shot "$login" 420x1500 login-narrow-full.png
connect=qrc:/Ostrel/Features/auth/ConnectPage.qml
shot "$connect" 1280x800 connect-address.png
shot "$connect" 1280x800 connect-error.png error
shot "$connect" 1280x800 connect-certificate.png certificate
shot "$connect" 420x860 connect-certificate-narrow.png certificate
shot "$connect" 1280x800 connect-changed.png changed
shot "$connect" 1280x800 connect-waiting.png waiting
shot "$gallery" 1280x800 gallery.png
shot "$gallery" 1280x1300 gallery-full.png
for popup in dialog fullScreen sheet draggableSheet menu dropdown datePicker notice snackBar; do
    shot "$gallery" 1000x700 "gallery-$popup.png" "$popup"
done
