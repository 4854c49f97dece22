#!/usr/bin/env bash
# Renders the signed-in shell to PNG files under a real X window (Xvfb, OpenGL through Mesa): the
# shell's own states (sync states, menu, update dialogs, welcome tour), the dashboard, the Sell
# area (also the counter's cart list, change due and scanned codes), the stock area and the
# documents area, the printer and receipt settings with their preview, and a PDF receipt (through
# pdftoppm). Every mode the tool knows, or only those named.
# Usage: scripts/screenshots-shell.sh [build-dir] [out-dir] [mode …]
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
out="${2:-$root/screenshots/out}"
shift $(( $# < 2 ? $# : 2 ))
mkdir -p "$out"

cmake --build "$build" --target ostrel_shell_screenshot -j2 >/dev/null
tool="$build/tests/shell/ostrel_shell_screenshot"
modes=("$@")
if [ ${#modes[@]} -eq 0 ]; then
    mapfile -t modes < <("$tool" --list)
fi

# A throwaway home with an unlocked keyring, so the token store never prompts.
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"

for mode in "${modes[@]}"; do
    HOME="$home" XDG_RUNTIME_DIR="$home/run" \
    xvfb-run -a -s "-screen 0 1920x1500x24" dbus-run-session -- bash -c \
        'printf pw | gnome-keyring-daemon --unlock --components=secrets >/dev/null; exec "$@"' \
        bash "$tool" "$mode" "$out/shell-$mode.png" \
        2> >(grep -v -E 'dbus-daemon|XDG_RUNTIME_DIR|gnome-keyring' >&2)
    echo "$out/shell-$mode.png"
done
