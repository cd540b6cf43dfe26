#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, round trip: build the .deb with CPack, check it with lintian, install it
# with dpkg, play from the path until the end of input, find the manual, remove the package and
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

echo "== building the package in $build"
# Debian's own build flags, hardening included, as a package of the archive gets them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
LDFLAGS=$(dpkg-buildflags --get LDFLAGS)
export CXXFLAGS LDFLAGS
rm -f "$build"/travolinde_*.deb
cmake --preset package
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
if [ ${#still[@]} -gt 0 ]; then
  echo "left behind after dpkg -r: ${still[*]}"
  exit 1
fi
if PATH="$user_path" man -w travolinde >/dev/null 2>&1; then
  echo "man still finds travolinde"
  exit 1
fi
echo "package round trip: ${#left[@]} files installed, all removed"
