#!/usr/bin/env bash
# A 2 x 3 study on a real single-node Slurm cluster, started under a temporary folder: submitted in chunks
# of two runs with an option of sbatch passed through, waited for with a time limit, its tables collected by
# the dependent job, and its results.csv compared with that of a local run; then the same study without a
# chunk size, which the idle CPUs cut into a task for each run. The
# daemons are stopped by their pids whatever happens. Skipped (77) when not root or when Slurm or munge is
# missing.
#
#   tests/batch/slurm_test.sh PROGRAM_FOLDER SOURCE_FOLDER
set -euo pipefail

program="$1"
source="$2"
if [ "$(id -u)" -ne 0 ]; then
  echo "SKIP: the Slurm test starts munged, slurmctld and slurmd and must run as root"
  exit 77
fi
for command in munged mungekey slurmctld slurmd sbatch squeue sinfo; do
  if ! command -v "$command" >/dev/null; then
    echo "SKIP: $command is missing (scripts/setup.sh installs slurm-wlm and munge)"
    exit 77
  fi
done

work="$(mktemp -d /tmp/orlix-slurm-XXXXXX)"
chmod 755 "$work"
cleanup() {
  "$source/scripts/slurm-down.sh" "$work/cluster"
  rm -rf "$work"
}
trap cleanup EXIT

cat > "$work/grid.swp" <<'STUDY'
study grid {experiment demo seed 12 replicates 3 duration 3000}
vary Worker.foodLevel.increment {values -0.002 -0.02}
save demography 500
STUDY
batch() { "$program/orlix-batch" "$@" --home "$program"; }

"$source/scripts/slurm-up.sh" "$work/cluster"
export SLURM_CONF="$work/cluster/slurm.conf"

output="$(batch slurm "$work/grid.swp" --out "$work/slurm" --runs-per-chunk 2 --sbatch-arg=--comment=orlix-test --submit)"
job="$(echo "$output" | sed -n 's/^job //p')"
collector="$(echo "$output" | sed -n 's/^collect job //p')"
[ -n "$job" ] && [ -n "$collector" ] || { echo "FAIL: no jobs submitted: $output"; exit 1; }
grep -qx '#SBATCH --comment=orlix-test' "$work/slurm/slurm.sh" || { echo "FAIL: the sbatch option is not in slurm.sh"; exit 1; }
[ "$(wc -l < "$work/slurm/slurm-chunks.txt")" -eq 3 ] || { echo "FAIL: not three chunks"; cat "$work/slurm/slurm-chunks.txt"; exit 1; }

# The job array ends within two minutes (every wait of the test is bounded, so that it ends, and stops the
# daemons, well within its CTest time limit).
SECONDS=0
queued() { [ -n "$(timeout 5 squeue -h -j "$job,$collector" 2>/dev/null || echo unknown)" ]; }
while [ "$SECONDS" -lt 120 ] && queued; do
  sleep 0.5
done
if queued; then
  echo "FAIL: the jobs $job and $collector did not end in time"
  squeue
  exit 1
fi
# The collect job wrote the tables, without a second command.
[ -f "$work/slurm/results.csv" ] && [ -f "$work/slurm/manifest.json" ] ||
  { echo "FAIL: the collect job wrote no tables"; cat "$work"/slurm/slurm-logs/* || true; exit 1; }

batch run "$work/grid.swp" --out "$work/local" --quiet -j 2
sorted() { head -n 1 "$1"; tail -n +2 "$1" | sort; }
if ! diff <(sorted "$work/local/results.csv") <(sorted "$work/slurm/results.csv") >/dev/null; then
  echo "FAIL: results.csv of the Slurm run differs from the local run's"
  exit 1
fi
rows="$(($(wc -l < "$work/slurm/results.csv") - 1))"

# Without a chunk size the six short runs go to six tasks (the node has at least two idle CPUs, and the
# runs are too short for a chunk of ten minutes to hold fewer).
idle="$(timeout 5 sinfo -h -o %C | cut -d/ -f2)"
batch slurm "$work/grid.swp" --out "$work/unchunked" >/dev/null
tasks="$(wc -l < "$work/unchunked/slurm-chunks.txt")"
want=$(( idle >= 5 ? 5 : idle ))   # one run was timed here
[ "$tasks" -ge "$want" ] || { echo "FAIL: $tasks tasks for 5 runs and $idle idle CPUs"; exit 1; }
echo "PASS: job $job and its collect job $collector, 6 runs in 3 chunks, $rows result rows as the local run's; $tasks tasks without a chunk size"
