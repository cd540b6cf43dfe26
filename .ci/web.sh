#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The page: the web build with Debian's emscripten, the behaviour signature of levels 1 to 8
# under Node compared line for line with the native arena's, then the page played in Debian's
# headless Chromium by its tests (node and puppeteer-core from npm, pointed at the system's
# browser): the matches, the page in each of its languages, then the page's infrastructure
# (size, load, releases, failures, installability, axe-core, Lighthouse), and the layout with
# its screenshots in build/web/screenshots. Skipped, with
# the reason, only when the packages or the test's npm module cannot be installed.
set -euo pipefail
cd "$(dirname "$0")/.."

source .ci/lib.sh
native=build/dev
web=build/web

need=()
command -v emcc >/dev/null 2>&1 || need+=(emscripten)
command -v chromium >/dev/null 2>&1 || need+=(chromium)
command -v node >/dev/null 2>&1 || need+=(nodejs)
command -v npm >/dev/null 2>&1 || need+=(npm)
command -v rsvg-convert >/dev/null 2>&1 || need+=(librsvg2-bin)
if [ ${#need[@]} -gt 0 ] && ! (install_packages "the page's checks" "${need[@]}"); then
  skip_step "could not install ${need[*]}"
fi

echo "== web build ($(emcc --version | sed -n 1p))"
cmake --preset web >/dev/null
cmake --build --preset web

# The native side of the comparisons: the arena of the developer build.
# Built every time (a no-op when up to date), so that a stale binary never judges the page.
[ -f "$native/CMakeCache.txt" ] || cmake --preset dev >/dev/null
cmake --build --preset dev --target travolinde-arena travolinde

echo "== the behaviour signature under Node against the native arena's"
node "$web/travolinde-signature.js" >"$web/signature-node.txt"
"$native/travolinde-arena" --signature >"$web/signature-native.txt"
if ! diff "$web/signature-native.txt" "$web/signature-node.txt"; then
  echo "the WebAssembly build plays differently from the native one"
  exit 1
fi
echo "$(wc -l <"$web/signature-node.txt") lines, the same"

echo "== the page in headless Chromium"
if ! (cd tests/web && npm ci --no-audit --no-fund --loglevel=error); then
  skip_step "npm could not install puppeteer-core (the build and the signature passed)"
fi
echo "load: $(uptime | sed 's/.*load average: //') (the timing budgets are printed, not enforced, on a shared machine)"
# Each test runs whatever the one before said, so that one run shows every failure.
failed=()
node tests/web/worker_test.mjs "$web/site" "$native/travolinde-arena" || failed+=(worker_test)
node --test tests/web/table_view_test.mjs || failed+=(table_view_test)
node tests/web/page_test.mjs "$web/site" "$web/page-test" "$native/travolinde-arena" || failed+=(page_test)
if [ -f tests/web/phone_test.mjs ]; then
  node tests/web/phone_test.mjs "$web/site" "$web/phone-test" "$native" || failed+=(phone_test)
fi
# The puzzles: the puzzle of the day against the native program's, the streak, the share,
# the puzzles of one's own match; the time to a ready puzzle printed.
node tests/web/puzzle_page_test.mjs "$web/site" "$web/puzzle-test" "$native" || failed+=(puzzle_page_test)
node tests/web/language_test.mjs "$web/site" "$web/language-test" || failed+=(language_test)
# The layout upright, sideways and on a desktop; its screenshots beside the build.
node tests/web/layout_test.mjs "$web/site" "$web/layout-test" "$native" "$web/screenshots" || failed+=(layout_test)
echo "load: $(uptime | sed 's/.*load average: //')"
node tests/web/infra_test.mjs "$web/site" "$web/infra-test" || failed+=(infra_test)
if [ ${#failed[@]} -gt 0 ]; then
  echo "== web checks failed: ${failed[*]}"
  exit 1
fi
echo "== web checks passed"
