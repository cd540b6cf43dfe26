#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, round trip: build the page where emscripten is installed, build the .deb
# with CPack, check it with lintian, install it with dpkg, play from the path until the end of
# input, find the manuals, verify the server's systemd unit and start the server from the
# installed files by the unit's own command line (as an unprivileged user, in a state folder of
# the test's, on a port of the test's): the page at /, /health ok. Then remove the package and
# check that none of its files is left. Skipped (status 77), with the reason, off Debian or
# when not root.
set -euo pipefail
cd "$(dirname "$0")/.."

source .ci/lib.sh
build=build/package

if ! command -v dpkg >/dev/null 2>&1 || ! command -v apt-get >/dev/null 2>&1; then
  skip_step "not a Debian system (no dpkg or apt-get)"
fi
if [ "$(id -u)" -ne 0 ]; then
  skip_step "installing the package with dpkg needs root"
fi

need=()
command -v man >/dev/null 2>&1 || need+=(man-db)
command -v groff >/dev/null 2>&1 || need+=(groff-base)
command -v lintian >/dev/null 2>&1 || need+=(lintian)
command -v dpkg-shlibdeps >/dev/null 2>&1 || need+=(dpkg-dev)
command -v file >/dev/null 2>&1 || need+=(file)
command -v curl >/dev/null 2>&1 || need+=(curl)
# The server is in the package: its libraries (PostgreSQL's stays optional).
[ -f /usr/include/boost/beast.hpp ] || need+=(libboost-dev)
[ -f /usr/include/sqlite3.h ] || need+=(libsqlite3-dev)
[ -f /usr/include/nlohmann/json.hpp ] || need+=(nlohmann-json3-dev)
command -v systemd-analyze >/dev/null 2>&1 || need+=(systemd)
install_packages "the package round trip" "${need[@]}"

# A package left by an interrupted earlier run would hide what this one installs.
if dpkg -s travolinde >/dev/null 2>&1; then
  echo "== purging travolinde left by an earlier run"
  dpkg --purge travolinde
fi

echo "== manual pages render without warnings"
for page in man/*.6; do
  out=$(groff -ww -z -man "$page" 2>&1)
  [ -z "$out" ] || { echo "$page: groff says:"; echo "$out"; exit 1; }
  out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$out" ] || { echo "$page: man says:"; echo "$out"; exit 1; }
done

# The page first, with the web preset's own flags (not the package's, set below).
if command -v emcmake >/dev/null 2>&1; then
  echo "== building the page (the web preset) for /usr/share/travolinde/site"
  cmake --preset web >/dev/null
  cmake --build --preset web
  site_dir=$PWD/build/web/site
  page_built=1
else
  echo "== THE PACKAGE HOLDS NO PAGE: emscripten is not installed (apt-get install emscripten"
  echo "   librsvg2-bin), so /usr/share/travolinde/site is left out; the server says so at /"
  site_dir=$PWD/$build/no-site
  page_built=0
fi

echo "== building the package in $build"
# Debian's own build flags, hardening included, as a package of the archive gets them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS LDFLAGS
rm -f "$build"/travolinde_*.deb
cmake --preset package -DTRAVOLINDE_BUILD_SERVER=ON -DTRAVOLINDE_SITE_DIR="$site_dir"
cmake --build --preset package
cpack --preset package
deb=$(ls "$build"/travolinde_*.deb)
dpkg-deb --info "$deb"
contents=$(dpkg-deb --contents "$deb")
echo "$contents"
if grep -Eq '_test|_bench|gtest|benchmark' <<<"$contents"; then
  echo "the package holds tests or benchmarks"
  exit 1
fi
holds() { grep -Eq " \./${1#/}( |$)" <<<"$contents" || { echo "the package lacks $1"; exit 1; }; }
for program in travolinde travolinde-arena travolinde-solve travolinde-server; do
  holds "/usr/games/$program"
  holds "/usr/share/man/man6/$program.6.gz"
done
holds /usr/share/doc/travolinde/copyright
if [ "$page_built" = 1 ]; then
  for file in index.html main.js worker.js travolinde.wasm release.json; do
    holds "/usr/share/travolinde/site/$file"
  done
elif grep -q '/usr/share/travolinde/site' <<<"$contents"; then
  echo "the package holds a page though none was built"
  exit 1
fi
# The service starts the program where the package puts it.
unit_in_package=$(grep -Eo '\./[^ ]*/systemd/system/travolinde-server\.service' <<<"$contents" | head -1)
[ -n "$unit_in_package" ] || { echo "the package holds no travolinde-server.service"; exit 1; }
exec_start=$(dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "$unit_in_package" | sed -n 's/^ExecStart=//p')
program=${exec_start%% *}
echo "ExecStart=$exec_start"
holds "$program"

echo "== lintian (errors fail, warnings are shown)"
lintian --fail-on error "$deb"

echo "== dpkg -i"
dpkg -i "$deb"
dpkg -L travolinde >"$build/installed-files.txt"
left=()
while IFS= read -r path; do
  if [ -f "$path" ] || [ -L "$path" ]; then
    left+=("$path")
  fi
done <"$build/installed-files.txt"
[ ${#left[@]} -gt 0 ] || { echo "dpkg -L lists no files"; exit 1; }

# Debian puts games in /usr/games, which is on the users' path but not on root's.
user_path=$(sed -n 's/^ENV_PATH[[:space:]]*PATH=//p' /etc/login.defs 2>/dev/null || true)
user_path=${user_path:-/usr/local/bin:/usr/bin:/bin:/usr/local/games:/usr/games}
echo "== travolinde from the path ($user_path) with no input"
found=$(PATH="$user_path" command -v travolinde)
[ "$found" = /usr/games/travolinde ] || { echo "travolinde on the path is '$found'"; exit 1; }
status=0
# Italian whatever locale runs this: the menu is looked for by its Italian words.
LC_ALL=C PATH="$user_path" timeout 60 travolinde </dev/null >"$build/transcript.txt" || status=$?
[ "$status" -eq 0 ] || { echo "travolinde </dev/null exited with $status"; exit 1; }
grep -q "SCEGLI L'OPZIONE" "$build/transcript.txt" || { echo "no main menu in the transcript"; exit 1; }
if grep -q $'\033' "$build/transcript.txt"; then
  echo "escape sequences written to a pipe"
  exit 1
fi
echo "exit status 0, $(wc -c <"$build/transcript.txt") bytes written"

echo "== man -w travolinde"
manual=$(PATH="$user_path" man -w travolinde)
echo "$manual"
[ "$manual" = /usr/share/man/man6/travolinde.6.gz ] || { echo "unexpected manual path"; exit 1; }
PATH="$user_path" MANWIDTH=80 man travolinde >"$build/manual.txt" 2>&1
head -n 5 "$build/manual.txt"

echo "== man -w travolinde-server"
[ "$(PATH="$user_path" man -w travolinde-server)" = /usr/share/man/man6/travolinde-server.6.gz ] ||
  { echo "man does not find travolinde-server"; exit 1; }

echo "== the server's unit, verified and run by its own command line"
unit=${unit_in_package#.}
[ -f "$unit" ] || { echo "$unit is not installed"; exit 1; }
[ -x "$program" ] || { echo "the unit's program $program is not there"; exit 1; }
verify=$(systemd-analyze verify "$unit" 2>&1) || { echo "$verify"; exit 1; }
[ -z "$verify" ] || { echo "systemd-analyze verify $unit says:"; echo "$verify"; exit 1; }
# systemd's own rating of the unit's hardening, from 0 (tight) to 10 (exposed).
exposure=$(systemd-analyze security --offline=true "$unit" 2>/dev/null |
  sed -n 's/.*Overall exposure level for [^:]*: \([0-9.]*\).*/\1/p')
echo "systemd-analyze security: exposure ${exposure:-unknown}"
if [ -n "$exposure" ] && awk -v e="$exposure" 'BEGIN { exit !(e > 2.0) }'; then
  echo "the unit's exposure $exposure is above 2.0"
  exit 1
fi
# systemd would run it as a user of its own with STATE_DIRECTORY set: here the user nobody, in
# a folder of the test's, on a free port added after the unit's own arguments.
state=$(mktemp -d /tmp/travolinde-package-state.XXXXXX)
chown nobody "$state"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
read -ra command <<<"$exec_start"
# setpriv changes user and runs the program in its place, so that the signal reaches it.
setpriv --reuid=nobody --regid=nogroup --clear-groups env -i PATH=/usr/bin:/bin \
  STATE_DIRECTORY="$state" "${command[@]}" --port "$port" 2>"$build/server.log" &
server=$!
stop_server() { kill -TERM "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; rm -rf "$state"; }
trap stop_server EXIT
for _ in $(seq 100); do
  grep -q 'listening on' "$build/server.log" && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
head -n 1 "$build/server.log"
grep -q "listening on http://127.0.0.1:$port store=$state/matches.sqlite " "$build/server.log" ||
  { echo "the server did not start as the unit says"; cat "$build/server.log"; exit 1; }
health=$(curl -sS --max-time 5 "http://127.0.0.1:$port/health")
[ "$health" = ok ] || { echo "/health answered '$health'"; exit 1; }
curl -sS --max-time 5 -o "$build/index.html" -w '%{http_code}\n' "http://127.0.0.1:$port/" >"$build/status.txt"
if [ "$page_built" = 1 ]; then
  [ "$(cat "$build/status.txt")" = 200 ] || { echo "/ answered $(cat "$build/status.txt")"; exit 1; }
  cmp "$build/index.html" /usr/share/travolinde/site/index.html ||
    { echo "/ is not the package's page"; exit 1; }
  grep -q ' site=/usr/share/travolinde/site$' "$build/server.log" ||
    { echo "the server did not find the package's page"; exit 1; }
else
  grep -q 'cmake --preset web' "$build/index.html" || { echo "/ does not say how to build the page"; exit 1; }
fi
[ -f "$state/matches.sqlite" ] || { echo "no store in the state folder"; exit 1; }
kill -TERM "$server"
status=0
wait "$server" || status=$?
trap - EXIT
rm -rf "$state"
[ "$status" -eq 0 ] || { echo "the server ended with $status on SIGTERM"; exit 1; }
echo "the unit's command line served / and /health on port $port and stopped with status 0"

echo "== dpkg -r"
dpkg -r travolinde
if dpkg-query -W -f='${Status}' travolinde 2>/dev/null | grep -q ' installed$'; then
  echo "travolinde is still installed"
  exit 1
fi
still=()
for path in "${left[@]}"; do
  if [ -e "$path" ] || [ -L "$path" ]; then
    still+=("$path")
  fi
done
[ -d /usr/share/doc/travolinde ] && still+=(/usr/share/doc/travolinde)
[ -d /usr/share/travolinde ] && still+=(/usr/share/travolinde)
if [ ${#still[@]} -gt 0 ]; then
  echo "left behind after dpkg -r: ${still[*]}"
  exit 1
fi
for page in travolinde travolinde-server; do
  if PATH="$user_path" man -w "$page" >/dev/null 2>&1; then
    echo "man still finds $page"
    exit 1
  fi
done
echo "package round trip: ${#left[@]} files installed, all removed"
