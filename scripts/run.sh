#!/usr/bin/env bash
# Sets everything up and runs the product: installs what is missing, creates the development CA
# (once, outside the repo), builds the app to trust it, starts the stand-in server on loopback with
# the demo shop and opens the app. Closing the app stops the server. Data and CA are kept in
# ~/.local/share/ostrel-dev and reused by the next run.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${OSTREL_BUILD_DIR:-$repo/build}
dev=${OSTREL_DEV_DIR:-$HOME/.local/share/ostrel-dev}
port=${OSTREL_PORT:-8443}

bash "$repo/scripts/install-deps.sh"
bash "$repo/scripts/dev-ca.sh" "$dev/ca"

cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DOSTREL_SERVER_HOST="localhost:$port" -DOSTREL_EXTRA_CA="$dev/ca/ca.pem"

# Update check: a development publisher key (made once, outside the repo), an app built to trust
# it, and a signed demo installer that the server offers as an optional newer build.
cmake --build "$build" -j"$(nproc)" --target ostrel-sign
publisher_dir="$dev/publisher"
if [ ! -s "$publisher_dir/publisher.pub" ] || [ ! -s "$publisher_dir/publisher.key" ]; then
  mkdir -p -m 700 "$publisher_dir"
  "$build/tools/sign-installer/ostrel-sign" keygen "$publisher_dir" >/dev/null
fi
cmake -S "$repo" -B "$build" -DOSTREL_TRUSTED_PUBLISHER="$(cat "$publisher_dir/publisher.pub")" >/dev/null
cmake --build "$build" -j"$(nproc)" --target ostrel-retail ostrel-server

mkdir -p "$dev/server/downloads"
demo_installer=ostrel-retail-1.0.1-setup.run
demo_script=$(mktemp)
cat >"$demo_script" <<SCRIPT
#!/bin/sh
# Demo installer: records that it ran; there is nothing to install.
date "+%F %T demo installer 1.0.1 started" >>"$dev/demo-installer.log"
exit 0
SCRIPT
"$build/tools/sign-installer/ostrel-sign" sign "$publisher_dir/publisher.key" "$demo_script" \
  "$dev/server/downloads/$demo_installer"
rm -f "$demo_script"
cat >"$dev/server/releases.json" <<JSON
{
  "releases": [
    {"platform": "windows", "version": "1.0.0", "build_number": 1,
     "file": "ostrel-retail-1.0.0-setup.exe", "release_notes": "First release.", "mandatory": false},
    {"platform": "windows", "version": "1.0.1", "build_number": 2, "file": "$demo_installer",
     "release_notes": "Faster product search.\nReceipts show the cashier's name.", "mandatory": false}
  ]
}
JSON

mkdir -p "$dev/server"
server_log="$dev/server.log"
"$build/server/ostrel-server" --listen 127.0.0.1 --port "$port" --data "$dev/server" \
  --seed "$repo/server/seed" --cert "$dev/ca/server.pem" --key "$dev/ca/server.key" \
  >"$dev/server.out" 2>"$server_log" &
server_pid=$!
trap 'kill "$server_pid" 2>/dev/null; wait "$server_pid" 2>/dev/null || true' EXIT
for _ in $(seq 1 100); do
  grep -q "listening on" "$dev/server.out" 2>/dev/null && break
  kill -0 "$server_pid" 2>/dev/null || { echo "run: the server did not start:"; cat "$server_log"; exit 1; }
  sleep 0.1
done
echo "run: $(cat "$dev/server.out") (log: $server_log)"
echo "run: demo sign-ins: admin / admin123 (administrator), cashier / cashier123 (cashier)"

app=("$build/src/ostrel-retail" "$@")
# Without a session bus (a bare machine), give the app a private one with an unlocked keyring for
# its token; without a display, run it on a virtual one.
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
  export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$dev/run}
  mkdir -p -m 700 "$XDG_RUNTIME_DIR"
  app=(dbus-run-session -- bash -c \
    'printf "%s" ostrel-dev | gnome-keyring-daemon --unlock --components=secrets >/dev/null; exec "$@"' \
    bash "${app[@]}")
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display found; running the app on a virtual display (Xvfb)"
  app=(xvfb-run -a -s "-screen 0 1280x800x24" "${app[@]}")
fi
"${app[@]}"
