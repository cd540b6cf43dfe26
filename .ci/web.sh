#!/usr/bin/env bash
# The page: the web build with Debian's emscripten, the behaviour signature of levels 1 to 8
# under Node compared line for line with the native arena's, then the page played in Debian's
# headless Chromium by its test (node and puppeteer-core from npm, pointed at the system's
# browser). Skipped, with the reason, only when the packages or the test's npm module cannot be
# installed.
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
if [ ${#need[@]} -gt 0 ] && ! (install_packages "the page's checks" "${need[@]}"); then
  skip_step "could not install ${need[*]}"
fi

echo "== web build ($(emcc --version | sed -n 1p))"
cmake --preset web >/dev/null
cmake --build --preset web

# The native side of the comparisons: the arena of the developer build.
if [ ! -x "$native/travolinde-arena" ]; then
  cmake --preset dev >/dev/null
  cmake --build --preset dev --target travolinde-arena
fi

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
node tests/web/page_test.mjs "$web/site" "$web/page-test" "$native/travolinde-arena"
echo "== web checks passed"
