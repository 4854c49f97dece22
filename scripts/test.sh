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

# The QML linter over every QML module (all_qmllint gathers each module's lint target); any warning
# fails the run, after the tests have run too. Its settings are in src/.qmllint.ini.
lint_status=0
cmake --build "$build" --target all_qmllint || lint_status=$?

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
if [ "$lint_status" -ne 0 ]; then
  echo "test: the QML linter reported warnings (see above)"
  [ "$status" -ne 0 ] || status=$lint_status
fi
exit "$status"
