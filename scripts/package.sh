#!/usr/bin/env bash
# Builds the app and its Linux package (.deb) in build/: the app, its desktop entry and icon; not
# the stand-in server. Install it with `sudo apt install ./build/ostrel-retail_*.deb`.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${OSTREL_BUILD_DIR:-$repo/build}

bash "$repo/scripts/install-deps.sh"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build" --target ostrel-retail -j"$(nproc)"
(cd "$build" && cpack -G DEB)
ls -1 "$build"/ostrel-retail_*.deb
