#!/usr/bin/env bash
# Runs the app's Authenticode check (cross-compiled) under wine against programs signed here with a
# throwaway certificate. Wine's WinVerifyTrust answers unsigned (0x800B0100), altered (0x80096010)
# and not-a-program (0x800B0003) files as Windows does, but it accepts a self-signed certificate that
# Windows would not trust: chain trust can only be checked on real Windows. What this test does
# check is everything of ours: the call, the status handling and the publisher name check.
# Usage: run_authenticode_test.sh WINE64 OSSLSIGNCODE VERIFY_EXE HELLO_EXE
set -uo pipefail
wine=$1 osslsigncode=$2 verify=$3 hello=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# No display is needed; keep wine from looking for one.
unset DISPLAY

start=$(date +%s)
"$wine" wineboot --init >/dev/null 2>&1
echo "wine prefix ready in $(( $(date +%s) - start ))s"

trusted="Ostrel Test Publisher"
make_signer() { # NAME DIR
  mkdir -p "$2"
  openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=$1" \
    -addext "extendedKeyUsage=codeSigning" -keyout "$2/key.pem" -out "$2/cert.pem" 2>/dev/null
}
sign() { # SIGNER_DIR IN OUT
  "$osslsigncode" sign -h sha256 -certs "$1/cert.pem" -key "$1/key.pem" -in "$2" -out "$3" >/dev/null
}
make_signer "$trusted" "$work/trusted"
make_signer "Someone Else" "$work/other"

cp "$hello" "$work/unsigned.exe"
sign "$work/trusted" "$hello" "$work/signed.exe"
sign "$work/other" "$hello" "$work/other.exe"
cp "$work/signed.exe" "$work/altered.exe"
# One byte inside the program's sections, after signing.
offset=$(( $(stat -c %s "$hello") / 2 ))
printf '\x5a' | dd of="$work/altered.exe" bs=1 seek="$offset" conv=notrunc status=none
echo "this is a text file, not a program" > "$work/notes.exe"

passed=0 failed=0
expect() { # CASE FILE PUBLISHER OUTCOME STATUS
  local out
  out=$("$wine" "$verify" "Z:${2//\//\\}" "$3" 2>/dev/null | tr -d '\r')
  if [[ "$out" == "$4 status=$5"* ]]; then
    passed=$((passed + 1)); echo "ok   $1: $out"
  else
    failed=$((failed + 1)); echo "FAIL $1: expected '$4 status=$5', got '$out'"
  fi
}
expect "unsigned program refused" "$work/unsigned.exe" "$trusted" signature-invalid 0x800B0100
expect "program altered after signing refused" "$work/altered.exe" "$trusted" signature-invalid 0x80096010
expect "file that is not a program refused" "$work/notes.exe" "$trusted" signature-invalid 0x800B0003
expect "signed by the trusted publisher passes" "$work/signed.exe" "$trusted" trusted 0x00000000
expect "signed by another name refused" "$work/other.exe" "$trusted" other-publisher 0x00000000
expect "a build without a publisher trusts nothing" "$work/signed.exe" "" no-publisher 0x00000000

"$wine" wineboot --shutdown >/dev/null 2>&1 || true
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
