#!/usr/bin/env bash
# Fuzzing: builds the libFuzzer target of the whole program with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs it for a bounded time from the seed sessions. The seed
# sessions are copied to a temporary folder, so the run never writes into the repository.
# Any crash, sanitizer report, broken rule of the match or runaway output fails the step.
set -euo pipefail
cd "$(dirname "$0")/.."

source .ci/lib.sh
build=build/fuzz
seconds=${TRAVOLINDE_FUZZ_SECONDS:-120}

command -v clang++ >/dev/null 2>&1 || install_packages "fuzzing" clang
# libFuzzer's run time comes in a package of its own.
probe=$(mktemp -d)
printf 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }\n' >"$probe/probe.cpp"
if ! clang++ -fsanitize=fuzzer "$probe/probe.cpp" -o "$probe/probe" >/dev/null 2>&1; then
  install_packages "fuzzing" libclang-rt-dev
fi
rm -rf "$probe"

cmake --preset fuzz
cmake --build --preset fuzz

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" "$work/artifacts"
cp tests/fuzz/corpus/* "$work/corpus/"

echo "== fuzzing the whole program for ${seconds}s"
status=0
"$build/tests/fuzz/travolinde_fuzz" "$work/corpus" -dict=tests/fuzz/travolinde.dict \
  -max_total_time="$seconds" -max_len=192 -timeout=30 -rss_limit_mb=2048 \
  -artifact_prefix="$work/artifacts/" -print_final_stats=1 2>"$work/log" || status=$?
grep -E '^(#[0-9]+[[:space:]]+(INITED|DONE)|stat::)' "$work/log" || true
if [ "$status" -ne 0 ]; then
  tail -n 60 "$work/log"
  for input in "$work/artifacts"/*; do
    [ -f "$input" ] || continue
    echo "== failing input $(basename "$input") (save it in tests/fuzz/regressions/):"
    base64 "$input"
  done
  echo "fuzzing found a fault"
  exit 1
fi
echo "fuzzing found nothing"
