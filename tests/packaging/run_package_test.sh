#!/usr/bin/env bash
# Builds the app's .deb from the build tree, unpacks it into a throwaway folder (nothing is
# installed) and runs the unpacked program's --self-test, so a missing resource, font or plug-in
# fails here rather than on a shop's computer. Usage: run_package_test.sh BUILD_DIR
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work/out" >/dev/null)
deb=$(ls "$work"/out/ostrel-retail_*.deb)
echo "package: $(basename "$deb") ($(stat -c %s "$deb") bytes)"
dpkg-deb -I "$deb" | grep -E '^ (Package|Version|Depends):'

dpkg-deb -x "$deb" "$work/root"
for file in usr/bin/ostrel-retail usr/share/applications/ostrel-retail.desktop \
            usr/share/icons/hicolor/scalable/apps/ostrel-retail.svg; do
  [ -e "$work/root/$file" ] || { echo "missing from the package: $file"; exit 1; }
done
if dpkg-deb -c "$deb" | grep -q 'ostrel-server'; then
  echo "the stand-in server must not be in the package"; exit 1
fi
desktop-file-validate "$work/root/usr/share/applications/ostrel-retail.desktop"

# The unpacked program on its own: HOME and data folders are throwaway.
HOME="$work/home" XDG_DATA_HOME="$work/home/data" QT_QPA_PLATFORM=offscreen \
  "$work/root/usr/bin/ostrel-retail" --self-test
echo "self-test of the unpacked program passed"
