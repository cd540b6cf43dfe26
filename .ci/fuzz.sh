#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fuzzing: builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# (the whole program, and the record reader with the analysis of what it accepts), and runs each
# for its share of a bounded time from its seed files. The seeds are copied to a temporary
# folder, so the run never writes into the repository. Any crash, sanitizer report, broken rule
# of the match, runaway output or wrong record let through fails the step.
set -euo pipefail
cd "$(dirname "$0")/.."

source .ci/lib.sh
build=build/fuzz
seconds=${TRAVOLINDE_FUZZ_SECONDS:-120}
# Two thirds for the whole program, the rest for the record reader.
program_seconds=$((seconds * 2 / 3))
record_seconds=$((seconds - program_seconds))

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

# fuzz NAME TARGET SECONDS SEEDS... -- OPTIONS...: one target's run, its findings printed.
fuzz() {
  local name=$1 target=$2 time=$3
  shift 3
  local dir="$work/$target"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  while [ "$1" != "--" ]; do
    cp "$1"/* "$dir/corpus/"
    shift
  done
  shift
  echo "== fuzzing $name for ${time}s"
  local status=0
  "$build/tests/fuzz/$target" "$dir/corpus" "$@" -max_total_time="$time" -timeout=30 \
    -rss_limit_mb=2048 -artifact_prefix="$dir/artifacts/" -print_final_stats=1 2>"$dir/log" \
    || status=$?
  grep -E '^(#[0-9]+[[:space:]]+(INITED|DONE)|stat::)' "$dir/log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 60 "$dir/log"
    for input in "$dir/artifacts"/*; do
      [ -f "$input" ] || continue
      echo "== failing input $(basename "$input") (save it with the target's regressions):"
      base64 "$input"
    done
    echo "fuzzing $name found a fault"
    return 1
  fi
  echo "fuzzing $name found nothing"
}

failed=0
fuzz "the whole program" travolinde_fuzz "$program_seconds" tests/fuzz/corpus -- \
  -dict=tests/fuzz/travolinde.dict -max_len=192 || failed=1
fuzz "the record reader" travolinde_record_fuzz "$record_seconds" tests/fuzz/record_corpus \
  tests/fuzz/record_regressions -- -dict=tests/fuzz/records.dict -max_len=1024 || failed=1
exit "$failed"
