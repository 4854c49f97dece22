#!/usr/bin/env bash
# Generates the Windows installer script with the app's settings around a stand-in payload and
# compiles it with makensis. Usage: run_nsis_check.sh SOURCE_DIR PAYLOAD_EXE
set -euo pipefail
source_dir=$1 payload=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake -S "$source_dir" -B "$work/build" -DPAYLOAD="$payload" >/dev/null
(cd "$work/build" && cpack -G NSIS >/dev/null)
installer=$(ls "$work"/build/ostrel-retail-*.exe)
echo "installer: $(basename "$installer") ($(stat -c %s "$installer") bytes)"
script="$work/build/_CPack_Packages/win64/NSIS/project.nsi"
[ -f "$script" ] || script=$(find "$work/build/_CPack_Packages" -name project.nsi | head -n1)
for line in 'RequestExecutionLevel user' 'WriteUninstaller' 'CreateShortCut'; do
  grep -q "$line" "$script" || { echo "installer script lacks: $line"; exit 1; }
done
if grep -q 'RequestExecutionLevel admin' "$script"; then
  echo "installer script asks for administrator rights"; exit 1
fi
echo "installer script is per-user, with a Start-menu entry and an uninstaller"
