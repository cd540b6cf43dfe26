#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Writes the summary of the solved boards into the README beside them, between its two
# marker lines, as the program prints it. Usage: refresh-summary.sh PROGRAM [DIRECTORY]
# (PROGRAM: a built travolinde-solve; DIRECTORY: this script's own, unless given).
set -eu
program=${1:?usage: refresh-summary.sh PROGRAM [DIRECTORY]}
dir=${2:-$(dirname "$0")}
readme=$dir/README.md
summary=$(mktemp)
updated=$(mktemp)
trap 'rm -f "$summary" "$updated"' EXIT
"$program" --summary "$dir/seed-1.jsonl" >"$summary"
awk -v summary="$summary" '
  /^<!-- summary: start -->$/ {
    print; print "```"
    while ((getline line < summary) > 0) print line
    print "```"; skipping = 1; found = 1; next
  }
  /^<!-- summary: end -->$/ { skipping = 0 }
  !skipping { print }
  END { if (!found) exit 1 }
' "$readme" >"$updated" || { echo "refresh-summary.sh: $readme has no summary markers" >&2; exit 1; }
# Whole or not at all: the README is replaced in one step.
cat "$updated" >"$readme.new" && mv "$readme.new" "$readme"
