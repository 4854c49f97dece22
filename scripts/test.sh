#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test with CTest. The tests run inside
# a private D-Bus session with an unlocked throwaway keyring (the token store is the real secret
# service) and a throwaway HOME, on the offscreen platform; nothing outlives the run.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${OSTREL_BUILD_DIR:-$repo/build}

bash "$repo/scripts/install-deps.sh"

start=$(date +%s)
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" -j"$(nproc)"
echo "test: build took $(( $(date +%s) - start ))s"
# The QML modules' lint: a warning in any of them fails the run (every module is checked).
cmake --build "$build" --target all_qmllint -- -k 0

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
start=$(date +%s)
status=0
mkdir -m 700 "$home/run"
HOME="$home" XDG_RUNTIME_DIR="$home/run" QT_QPA_PLATFORM=offscreen \
  dbus-run-session -- bash -c '
    printf "%s" ci-keyring | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    cd "$1" && ctest --output-on-failure --timeout 900 -j2
  ' bash "$build" || status=$?
echo "test: tests took $(( $(date +%s) - start ))s"
exit "$status"
