#!/usr/bin/env bash
# Builds the shop server's Debian package, ostrel-server_VERSION_ARCH.deb, apart from the app's:
# the server, its systemd unit, its settings in /etc/ostrel-server/ and the set-up guide; not the
# demo data. Install with `sudo apt install ./ostrel-server_*.deb`; docs/deployment.md goes on.
#
# usage: scripts/package-server.sh [OUT_DIR]
#   OUT_DIR                where the .deb goes (default: the build folder)
#   OSTREL_BUILD_DIR       build folder (default: build/); the server is built there
#   OSTREL_SERVER_BINARY   package this already built server instead of building one
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${OSTREL_BUILD_DIR:-$repo/build}
out=${1:-$build}

binary=${OSTREL_SERVER_BINARY:-}
if [ -z "$binary" ]; then
  [ -f "$build/CMakeCache.txt" ] ||
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" --target ostrel-server -j"$(nproc)"
  binary=$build/server/ostrel-server
fi

version=$(sed -n 's/^set(OSTREL_VERSION "\([^"]*\)".*/\1/p' "$repo/CMakeLists.txt")
arch=$(dpkg --print-architecture)
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
root=$stage/root
pkg=$repo/packaging/server

install -D -m 0755 "$binary" "$root/usr/bin/ostrel-server"
strip --strip-unneeded "$root/usr/bin/ostrel-server"
install -D -m 0644 "$pkg/ostrel-server.service" "$root/lib/systemd/system/ostrel-server.service"
install -D -m 0640 "$pkg/server.conf" "$root/etc/ostrel-server/server.conf"
install -D -m 0644 "$repo/docs/deployment.md" "$root/usr/share/doc/ostrel-server/deployment.md"
install -D -m 0644 "$repo/docs/server.md" "$root/usr/share/doc/ostrel-server/server.md"

# Library dependencies as the binary needs them (dpkg-shlibdeps wants a debian/control).
mkdir -p "$stage/debian"
printf 'Source: ostrel-server\n\nPackage: ostrel-server\nArchitecture: any\n' \
  >"$stage/debian/control"
depends=$(cd "$stage" && dpkg-shlibdeps -O root/usr/bin/ostrel-server 2>/dev/null |
          sed -n 's/^shlibs:Depends=//p')
[ -n "$depends" ] || { echo "dpkg-shlibdeps found no library dependencies (dpkg-dev missing?)" >&2; exit 1; }

mkdir -p "$root/DEBIAN"
cat >"$root/DEBIAN/control" <<CONTROL
Package: ostrel-server
Version: $version
Architecture: $arch
Maintainer: Ostrel Retail developers <dev@ostrel.invalid>
Depends: $depends, adduser
Section: net
Priority: optional
Installed-Size: $(du -sk "$root" | cut -f1)
Description: Ostrel Retail shop server
 The HTTPS server a shop runs for its Ostrel Retail tills: accounts, catalogue,
 sales and documents in one SQLite database, with administration commands for
 accounts, CSV catalogue import and export, and online backups.
CONTROL
echo /etc/ostrel-server/server.conf >"$root/DEBIAN/conffiles"
install -m 0755 "$pkg/postinst" "$pkg/prerm" "$pkg/postrm" "$root/DEBIAN/"

mkdir -p "$out"
deb=$out/ostrel-server_${version}_${arch}.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "$deb"
