#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game for Windows: a static cross build with mingw-w64, its unit tests run under wine, and
# piped sessions of travolinde.exe and of the transcript program compared byte for byte with
# the Linux build's. Skipped (status 77), with the reason, only when the cross compiler or wine
# cannot be installed.
set -euo pipefail
cd "$(dirname "$0")/.."

source .ci/lib.sh
linux_build=build/dev
windows_build=build/windows

need=()
command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || need+=(g++-mingw-w64-x86-64-posix)
[ -x /usr/lib/wine/wine64 ] || need+=(wine wine64)
[ -f /usr/src/googletest/googletest/CMakeLists.txt ] || need+=(googletest)
if [ ${#need[@]} -gt 0 ] && ! (install_packages "the Windows checks" "${need[@]}"); then
  skip_step "could not install ${need[*]}"
fi

echo "== cross build for Windows (mingw-w64, static)"
cmake --preset windows >/dev/null
cmake --build --preset windows
dlls=$(x86_64-w64-mingw32-objdump -p "$windows_build/travolinde.exe" | sed -n 's/^\s*DLL Name: //p' | tr '\n' ' ')
echo "travolinde.exe imports only system DLLs: $dlls"
case "$dlls" in
  *libstdc++*|*libgcc*|*winpthread*) echo "travolinde.exe needs a DLL of the compiler"; exit 1 ;;
esac

# The Linux side of the comparison: the transcript program of the ordinary build.
if [ ! -x "$linux_build/tests/travolinde_transcript" ] || [ ! -x "$linux_build/travolinde" ]; then
  cmake --preset dev >/dev/null
  cmake --build --preset dev --target travolinde travolinde_transcript
fi

# Wine in a throw-away prefix, without a display. The server is kept up for the whole run so
# each .exe starts at once; wine's own services are started first with their output on
# /dev/null, or they would hold the pipes of the tests open.
scratch=$(mktemp -d)
export WINEPREFIX="$scratch/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
finish() {
  timeout 30 wineserver -k >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap finish EXIT
mkdir -p "$WINEPREFIX"
wineserver -p
timeout 300 wineboot -i </dev/null >/dev/null 2>&1

echo "== unit tests under wine"
timeout 900 ctest --preset windows

echo "== piped sessions: Windows against Linux, byte for byte"
same() { # name, answers file, Linux program, Windows program
  local linux=0 windows=0
  # The Windows build is Italian only; the Linux one is made so whatever locale runs this.
  LC_ALL=C timeout 120 "$3" <"$2" >"$scratch/linux.out" || linux=$?
  timeout 120 wine "$4" <"$2" >"$scratch/windows.out" || windows=$?
  if [ "$linux" != 0 ] || [ "$windows" != 0 ]; then
    echo "$1: exit status $linux on Linux, $windows under wine (0 expected on both)"
    exit 1
  fi
  if ! cmp "$scratch/linux.out" "$scratch/windows.out"; then
    echo "$1: the Windows transcript differs from the Linux one"
    exit 1
  fi
  echo "$1: $(wc -c <"$scratch/linux.out") bytes, the same on both"
}

# The introduction and the menu, left with "d" (nothing random on the way).
printf '\nd\n' >"$scratch/menu.txt"
same "travolinde.exe, menu" "$scratch/menu.txt" "$linux_build/travolinde" "$windows_build/travolinde.exe"

# A whole level 2 match with a random starter, some lines ending in "\r\n". Each letter is
# offered twice: a letter taken makes the next prompt refuse its copy, and that refusal's key
# wait eats the next letter's first line; a letter refused has its key wait eat its own copy.
# So the letters come in turn and the match runs to its end whatever the board.
{
  printf '\n2\r\n3\n'
  for letter in {A..Z}; do printf '%s\r\n%s\n' "$letter" "$letter"; done
  printf 'n\n'
} >"$scratch/match.txt"
same "transcript, level 2 match" "$scratch/match.txt" "$linux_build/tests/travolinde_transcript" \
  "$windows_build/tests/travolinde_transcript.exe"
grep -q "FINE GIOCO PER ESAURIMENTO POSIZIONI!" "$scratch/linux.out" \
  || { echo "the scripted match did not reach its end"; exit 1; }
echo "== Windows checks passed"
