#!/usr/bin/env bash
# The shop server's .deb: built by scripts/package-server.sh from the built server, unpacked into
# a throwaway root (nothing is installed), its contents and systemd unit checked, then the unit's
# own command line run against a temporary configuration: it starts, makes its self-signed
# certificate, answers on loopback, takes an account made by the administration command, and
# stops cleanly. Usage: run_server_package_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
repo=$2
work=$(mktemp -d)
server_pid=
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

deb=$(OSTREL_SERVER_BINARY="$build/server/ostrel-server" bash "$repo/scripts/package-server.sh" "$work/out")
echo "package: $(basename "$deb") ($(stat -c %s "$deb") bytes)"
dpkg-deb -I "$deb" | grep -E '^ (Package|Version|Depends):'
[ "$(dpkg-deb -f "$deb" Package)" = ostrel-server ] || fail "wrong package name"

root=$work/root
dpkg-deb -x "$deb" "$root"
dpkg-deb -e "$deb" "$work/control"
for file in usr/bin/ostrel-server lib/systemd/system/ostrel-server.service \
            etc/ostrel-server/server.conf usr/share/doc/ostrel-server/deployment.md; do
  [ -e "$root/$file" ] || fail "missing from the package: $file"
done
grep -qx /etc/ostrel-server/server.conf "$work/control/conffiles" || fail "settings not a conffile"
for script in postinst prerm postrm; do
  [ -x "$work/control/$script" ] || fail "$script missing or not executable"
  sh -n "$work/control/$script"
done
grep -q 'adduser --system' "$work/control/postinst" || fail "postinst makes no system user"
if dpkg-deb -c "$deb" | grep -Eq 'seed|products\.json|users\.json|ostrel-retail'; then
  fail "demo data or the app is in the server's package"
fi

# The unit as systemd reads it. verify wants ExecStart's program to exist, so a copy of the unit
# points at the unpacked one; any complaint (unknown key, bad value) fails the test.
unit=$root/lib/systemd/system/ostrel-server.service
if command -v systemd-analyze >/dev/null; then
  mkdir -p "$work/unit"
  sed "s#/usr/bin/ostrel-server#$root/usr/bin/ostrel-server#" "$unit" >"$work/unit/ostrel-server.service"
  verdict=$(systemd-analyze verify --man=no "$work/unit/ostrel-server.service" 2>&1) ||
    fail "systemd-analyze verify: $verdict"
  [ -z "$verdict" ] || fail "systemd-analyze verify: $verdict"
  echo "systemd-analyze verify: no complaints"
else
  echo "systemd-analyze not installed: unit not verified"
fi
grep -qx 'User=ostrel-server' "$unit" || fail "the unit does not run as its own user"
grep -qx 'StateDirectory=ostrel-server' "$unit" || fail "no /var/lib/ostrel-server"

# The packaged settings with a temporary data folder and a free loopback port.
config=$work/server.conf
sed -e "s#^data = .*#data = $work/data#" -e 's#^listen = .*#listen = 127.0.0.1#' \
    -e 's#^port = .*#port = 0#' "$root/etc/ostrel-server/server.conf" >"$config"
grep -q '^self-signed = yes' "$config" || fail "the packaged settings are not self-signed"
exec_line=$(sed -n 's/^ExecStart=//p' "$unit")
read -r -a command <<<"$exec_line"
[ "${command[0]}" = /usr/bin/ostrel-server ] || fail "unexpected ExecStart: $exec_line"
command[0]=$root/usr/bin/ostrel-server
for i in "${!command[@]}"; do
  [ "${command[$i]}" = /etc/ostrel-server/server.conf ] && command[$i]=$config
done
admin=("$root/usr/bin/ostrel-server" --config "$config")

# An account before the first start, as the set-up guide does it.
printf 'owner pass\n' | "${admin[@]}" user add owner --role administrator >/dev/null
"${command[@]}" >"$work/stdout" 2>"$work/log" &
server_pid=$!
port=
for _ in $(seq 100); do
  port=$(sed -n 's#^listening on https://127.0.0.1:\([0-9]*\)$#\1#p' "$work/stdout")
  [ -n "$port" ] && break
  kill -0 "$server_pid" 2>/dev/null || fail "the server stopped: $(cat "$work/log")"
  sleep 0.2
done
[ -n "$port" ] || fail "the server did not listen: $(cat "$work/log")"
echo "the unit's command line listens on port $port"

shown=$("${admin[@]}" fingerprint)
grep -q "fingerprint $shown" "$work/log" || fail "the start did not print the fingerprint $shown"
seen=$(openssl s_client -connect "127.0.0.1:$port" </dev/null 2>/dev/null |
       openssl x509 -noout -fingerprint -sha256 | sed 's/.*=//')
[ "$seen" = "$shown" ] || fail "served certificate $seen, fingerprint command $shown"
status=$(curl -sk -o /dev/null -w '%{http_code}' -H 'Content-Type: application/json' \
  --data '{"username":"owner","password":"owner pass"}' "https://127.0.0.1:$port/api/v1/auth/login")
[ "$status" = 200 ] || fail "sign-in answered $status"
[ -z "$(ls "$work/data" | grep -v -e '^ostrel.db' -e '^downloads$' -e '^tls$' -e '\.key$')" ] ||
  fail "unexpected files in the data folder: $(ls "$work/data")"

kill -TERM "$server_pid"
code=0
wait "$server_pid" || code=$?
server_pid=
[ "$code" = 0 ] || fail "the server exited with $code on SIGTERM"
echo "started, answered, signed in and stopped cleanly"
