#!/usr/bin/env bash
# Runs the cross-compiled spooler check under wine in a throwaway prefix. Wine has no printers
# here, so this covers the refused path; printing to a real queue needs real Windows.
# Usage: run_raw_spool_test.sh WINE64 RAW_SPOOL_CHECK_EXE
set -uo pipefail
wine=$1 check=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
"$wine" wineboot --init >/dev/null 2>&1
output=$("$wine" "$check" 2>&1)
status=$?
echo "$output"
exit "$status"
