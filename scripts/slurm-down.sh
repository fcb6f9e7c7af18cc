#!/usr/bin/env bash
# Stops the daemons that scripts/slurm-up.sh DIR started, by their pid files: slurmd, slurmctld, then munged.
# A daemon that does not end within ten seconds is killed. Quiet about daemons that are not running.
set -uo pipefail

if [ $# -ne 1 ]; then
  echo "usage: scripts/slurm-down.sh DIR" >&2
  exit 2
fi
dir="$1"
for pidfile in "$dir/slurmd.pid" "$dir/slurmctld.pid" "$dir/munge/munged.pid"; do
  [ -s "$pidfile" ] || continue
  pid="$(cat "$pidfile")"
  case "$pid" in '' | *[!0-9]*) continue ;; esac
  kill "$pid" 2>/dev/null || continue
  for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -9 "$pid" 2>/dev/null || true
done
exit 0
