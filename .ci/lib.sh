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

# run_step NAME COMMAND...: runs one step of the run in a subshell of its own and adds NAME to
# the array `passed`, to `skipped` with its reason, or to `failed` with its status. A failed step
# does not stop the run: the later steps still run, so that one failure never hides another,
# and the run fails at its end (see steps_summary and steps_status).
run_step() {
  local name=$1 status reason_file
  shift
  reason_file=$(mktemp)
  echo "== $name"
  status=0
  (TRAVOLINDE_CI_SKIP_REASON=$reason_file "$@") || status=$?
  if [ "$status" -eq 0 ]; then
    passed+=("$name")
  elif [ "$status" -eq "$SKIP_STATUS" ] && [ -s "$reason_file" ]; then
    skipped+=("$name ($(cat "$reason_file"))")
  else
    echo "== $name failed with status $status"
    failed+=("$name (status $status)")
  fi
  rm -f "$reason_file"
}

# run_steps SCRIPT...: each script a step of its own, named after its file.
run_steps() {
  local step
  for step in "$@"; do
    run_step "$(basename "$step" .sh)" bash "$step"
  done
}

# steps_summary: the closing line's list of the steps failed, passed and skipped.
steps_summary() {
  local joined line=""
  if [ ${#failed[@]} -gt 0 ]; then
    joined=$(printf '%s, ' "${failed[@]}")
    line="FAILED: ${joined%, }; "
  fi
  if [ ${#passed[@]} -eq 0 ]; then
    line+="passed: none"
  else
    joined=$(printf '%s, ' "${passed[@]}")
    line+="passed: ${joined%, }"
  fi
  if [ ${#skipped[@]} -eq 0 ]; then
    line+="; skipped: none"
  else
    joined=$(printf '%s; ' "${skipped[@]}")
    line+="; skipped: ${joined%; }"
  fi
  printf '%s\n' "$line"
}

# steps_status: the run's status, 1 when any step failed.
steps_status() {
  [ ${#failed[@]} -eq 0 ]
}
