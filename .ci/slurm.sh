#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The README's two ways of spreading a travolinde-solve run, run for real. First a Slurm job
# array on a one-node cluster started here from Debian's slurm-wlm and munge (controller and
# node daemon on localhost, in a temporary directory of their own): the README's example as
# written, cut to 4 tasks over `--shard K/4` of 8 boards of 16 letters, the four files joined
# with cat against one process's run; then one task stopped midway and started again, which
# must leave the same joined file. Then the README's GNU parallel example on local slots.
# The daemons are stopped however the step ends. Skipped (status 77), with the reason, when it
# cannot run: not root (the daemons and the packages need it) or the packages cannot be
# installed.
set -euo pipefail
cd "$(dirname "$0")/.."
source .ci/lib.sh
started=$SECONDS

if [ "$(id -u)" -ne 0 ]; then
  skip_step "starting the Slurm and munge daemons needs root"
fi
need=()
command -v slurmctld >/dev/null 2>&1 || need+=(slurm-wlm)
command -v munged >/dev/null 2>&1 || need+=(munge)
command -v parallel >/dev/null 2>&1 || need+=(parallel)
if [ ${#need[@]} -gt 0 ] && ! (install_packages "the cluster checks" "${need[@]}"); then
  skip_step "could not install ${need[*]}"
fi

solve=$PWD/build/dev/travolinde-solve
if [ ! -x "$solve" ]; then
  cmake --preset dev >/dev/null
  cmake --build --preset dev --target travolinde-solve
fi

work=$(mktemp -d /tmp/travolinde-slurm.XXXXXX)
pids=()
cleanup() {
  # Only the daemons this step started, by their process ids.
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

# The README's examples, as written there.
job_array=$(sed -n '/^    #SBATCH --array/,/--output boards-/p' README.md | sed 's/^    //')
gnu_parallel=$(sed -n '/^    parallel --sshlogin/,/:::/p' README.md | sed 's/^    //')
if [ -z "$job_array" ] || [ -z "$gnu_parallel" ]; then
  echo "the README's job array or GNU parallel example is missing"
  exit 1
fi

echo "== munge and a one-node Slurm cluster on localhost"
if ! munge -n </dev/null 2>/dev/null | unmunge >/dev/null 2>&1; then
  mkdir -p /run/munge /var/lib/munge /var/log/munge
  chown munge:munge /run/munge /var/lib/munge /var/log/munge
  [ -s /etc/munge/munge.key ] || { mungekey --create --keyfile=/etc/munge/munge.key &&
    chown munge:munge /etc/munge/munge.key && chmod 400 /etc/munge/munge.key; }
  runuser -u munge -- munged --foreground >"$work/munged.out" 2>&1 &
  pids+=($!)
  for _ in $(seq 50); do
    munge -n </dev/null 2>/dev/null | unmunge >/dev/null 2>&1 && break
    sleep 0.1
  done
fi

host=$(hostname -s)
memory=$(($(awk '/^MemTotal/ { print $2 }' /proc/meminfo) / 1024 * 9 / 10))
cpus=$(nproc)
mkdir -p "$work/state" "$work/spool" "$work/run"
export SLURM_CONF=$work/slurm.conf
cat >"$SLURM_CONF" <<CONF
ClusterName=travolinde
SlurmctldHost=$host(127.0.0.1)
SlurmUser=root
SlurmctldPort=16817
SlurmdPort=16818
AuthType=auth/munge
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/slurmctld.log
SlurmdLogFile=$work/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
MpiDefault=none
SwitchType=switch/none
ReturnToService=2
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU_Memory
AccountingStorageType=accounting_storage/none
JobAcctGatherType=jobacct_gather/none
JobCompType=jobcomp/none
MinJobAge=30
NodeName=$host NodeAddr=127.0.0.1 CPUs=$cpus RealMemory=$memory State=UNKNOWN
PartitionName=ci Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
slurmctld -D -i >"$work/slurmctld.out" 2>&1 &
pids+=($!)
slurmd -D >"$work/slurmd.out" 2>&1 &
pids+=($!)
for _ in $(seq 100); do
  state=$(sinfo -h -o %T 2>/dev/null || true)
  [ "$state" = idle ] && break
  sleep 0.2
done
if [ "$state" != idle ]; then
  echo "the Slurm node did not come up (state '$state'):"
  tail -n 20 "$work"/*.log "$work"/*.out || true
  exit 1
fi
sinfo

# The job array of the README, cut to 4 tasks of 8 boards of 16 letters, on this build's
# program; a machine short of the 4G a task asks for gives it half of its memory.
mem=4G
[ "$memory" -ge 4096 ] || mem=$((memory / 2))M
{
  echo '#!/bin/sh'
  printf '%s\n' "$job_array" | sed -e 's/--array=1-50/--array=1-4/' -e "s/--mem=4G/--mem=$mem/" \
    -e 's|/50|/4|' -e 's/--boards 1000/--boards 8 --letters 16/' -e "s|^travolinde-solve|$solve|"
} >"$work/job.sh"
echo "-- job.sh"
cat "$work/job.sh"
mkdir -p "$work/array" "$work/one"
submit() { # sbatch options...: runs job.sh and waits for it
  sbatch --wait --chdir="$work/array" --output="$work/array/slurm-%A_%a.out" "$@" "$work/job.sh"
}
echo "== the job array: 4 tasks"
submit
ls -l "$work/array"
cat "$work"/array/boards-{1,2,3,4}.jsonl >"$work/joined.jsonl"
(cd "$work/one" && "$solve" --seed 1 --boards 8 --letters 16 --threads 2 --output one.jsonl)
if ! cmp <(sort "$work/joined.jsonl") <(sort "$work/one/one.jsonl"); then
  echo "the joined files of the 4 tasks differ from one process's run"
  exit 1
fi
echo "the 4 files joined: $(wc -l <"$work/joined.jsonl") lines, those of one process's run"
"$solve" --summary "$work/joined.jsonl" >"$work/joined.txt"
"$solve" --summary "$work/one/one.jsonl" | cmp - "$work/joined.txt"

echo "== task 2 stopped after its first board, then run again"
# Its boards take a fraction of a second each: the stop is sent as soon as the first line is
# in, and tried again when the task still ended first.
for attempt in 1 2 3 4 5; do
  rm -f "$work/array/boards-2.jsonl"
  job=$(sbatch --parsable --array=2 --chdir="$work/array" --output=/dev/null "$work/job.sh")
  for _ in $(seq 3000); do
    [ -s "$work/array/boards-2.jsonl" ] && break
    sleep 0.02
  done
  scancel --signal=KILL --full "$job"
  for _ in $(seq 100); do
    [ -z "$(squeue -h -j "$job" 2>/dev/null)" ] && break
    sleep 0.1
  done
  lines=$(wc -l <"$work/array/boards-2.jsonl")
  echo "attempt $attempt: stopped with $lines of its 2 boards written"
  [ "$lines" -eq 1 ] && break
done
if [ "$lines" -ne 1 ]; then
  echo "the task could not be stopped midway"
  exit 1
fi
submit --array=2
cat "$work"/array/boards-{1,2,3,4}.jsonl | cmp - "$work/joined.jsonl"
echo "joined again: the same file"

echo "== the GNU parallel example on local slots"
mkdir -p "$work/parallel"
command=$(printf '%s\n' "$gnu_parallel" | sed -e 's/--sshlogin h1,h2,h3,h4 --jobs 1/--will-cite --sshlogin 2\/: --jobs 2/' \
  -e 's/--boards 1000/--boards 8 --letters 16/' -e "s|travolinde-solve|$solve|")
echo "$command"
(cd "$work/parallel" && eval "$command")
cat "$work"/parallel/boards-*.jsonl >"$work/parallel.jsonl"
cmp <(sort "$work/parallel.jsonl") <(sort "$work/one/one.jsonl")
echo "the 4 shards of GNU parallel joined: those of one process's run"

echo "-- the summary of the joined boards"
cat "$work/joined.txt"
echo "== cluster checks passed in $((SECONDS - started)) s"
