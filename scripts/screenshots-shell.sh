#!/usr/bin/env bash
# Renders the signed-in shell to PNG files under a real X window (Xvfb, OpenGL through Mesa): each
# sync state (with its tooltip), the menu, both update dialogs, every page of the welcome tour, and
# the documents area with the demo shop (list, filter, error, empty, editor, sheet, notice, and
# the printable page printed by headless Chromium).
# Usage: scripts/screenshots-shell.sh [build-dir] [out-dir]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out="${2:-$root/screenshots/out}"
mkdir -p "$out"

cmake --build "$build" --target ostrel_shell_screenshot -j2 >/dev/null
tool="$build/tests/shell/ostrel_shell_screenshot"

# A throwaway home with an unlocked keyring, so the token store never prompts.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"

for mode in idle syncing offline failed menu update-optional update-mandatory \
            tour-0 tour-1 tour-2 tour-3 tour-4 \
            documents-wide documents-narrow documents-filter documents-error documents-empty \
            editor-wide editor-narrow product-picker detail detail-notice printable; do
    HOME="$home" XDG_RUNTIME_DIR="$home/run" \
    xvfb-run -a -s "-screen 0 1280x800x24" dbus-run-session -- bash -c \
        'printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null; exec "$@"' \
        bash "$tool" "$mode" "$out/shell-$mode.png" \
        2> >(grep -v -E 'dbus-daemon|XDG_RUNTIME_DIR|gnome-keyring' >&2)
    echo "$out/shell-$mode.png"
done
