# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Shared by the CI scripts. Sourced, not run.

# install_packages WHY PACKAGE...: installs Debian packages that a fresh machine lacks. Only
# root may: anyone else is told which packages to install, and the script stops.
install_packages() {
  local why=$1
  shift
  [ $# -gt 0 ] || return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "== $why needs these Debian packages: $*"
    echo "   install them (as root: apt-get install $*) and run again"
    exit 1
  fi
  echo "== installing for $why: $*"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq "$@" </dev/null
}

# The status of a step that did not run its checks, told apart from one that passed (0) and one
# that failed (any other). 77 is what automake's test drivers read as "skipped".
readonly SKIP_STATUS=77

# skip_step REASON: ends a step that cannot run here, saying why. The reason also goes to the
# file .ci/run names in TRAVOLINDE_CI_SKIP_REASON, for its closing list.
skip_step() {
  echo "== skipped: $1"
  if [ -n "${TRAVOLINDE_CI_SKIP_REASON:-}" ]; then
    printf '%s\n' "$1" >"$TRAVOLINDE_CI_SKIP_REASON"
  fi
  exit "$SKIP_STATUS"
}

# run_steps SCRIPT...: runs each step, adding its name to the array `passed` or, with its
# reason, to `skipped`; a step that fails (or ends with 77 without skip_step's reason) stops
# the run with its status.
run_steps() {
  local step name status reason_file
  reason_file=$(mktemp)
  for step in "$@"; do
    echo "== $step"
    name=$(basename "$step" .sh)
    : >"$reason_file"
    status=0
    TRAVOLINDE_CI_SKIP_REASON=$reason_file bash "$step" || status=$?
    if [ "$status" -eq 0 ]; then
      passed+=("$name")
    elif [ "$status" -eq "$SKIP_STATUS" ] && [ -s "$reason_file" ]; then
      skipped+=("$name ($(cat "$reason_file"))")
    else
      rm -f "$reason_file"
      echo "== $step failed with status $status"
      exit "$status"
    fi
  done
  rm -f "$reason_file"
}

# steps_summary: the closing line's list of the steps passed and skipped.
steps_summary() {
  local joined
  joined=$(printf '%s, ' "${passed[@]}")
  local line="passed: ${joined%, }"
  if [ ${#skipped[@]} -eq 0 ]; then
    line+="; skipped: none"
  else
    joined=$(printf '%s; ' "${skipped[@]}")
    line+="; skipped: ${joined%; }"
  fi
  printf '%s\n' "$line"
}
