#!/usr/bin/env bash
# A 2 x 3 study on a real single-node Slurm cluster, started under a temporary folder: submitted in chunks
# of two runs, waited for with a time limit, and its results.csv compared with that of a local run. The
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

output="$(batch slurm "$work/grid.swp" --out "$work/slurm" --runs-per-chunk 2 --submit)"
job="$(echo "$output" | sed -n 's/^job //p')"
[ -n "$job" ] || { echo "FAIL: no job submitted: $output"; exit 1; }
[ "$(wc -l < "$work/slurm/slurm-chunks.txt")" -eq 3 ] || { echo "FAIL: not three chunks"; cat "$work/slurm/slurm-chunks.txt"; exit 1; }

# The job array ends within two minutes (every wait of the test is bounded, so that it ends, and stops the
# daemons, well within its CTest time limit).
SECONDS=0
while [ "$SECONDS" -lt 120 ] && [ -n "$(timeout 5 squeue -h -j "$job" 2>/dev/null || echo unknown)" ]; do
  sleep 0.5
done
if [ -n "$(timeout 5 squeue -h -j "$job" 2>/dev/null || echo unknown)" ]; then
  echo "FAIL: the job $job did not end in time"
  squeue
  exit 1
fi
batch collect "$work/grid.swp" --out "$work/slurm" || { echo "FAIL: the study is not complete"; cat "$work"/slurm/slurm-logs/* || true; exit 1; }

batch run "$work/grid.swp" --out "$work/local" --quiet -j 2
sorted() { head -n 1 "$1"; tail -n +2 "$1" | sort; }
if ! diff <(sorted "$work/local/results.csv") <(sorted "$work/slurm/results.csv") >/dev/null; then
  echo "FAIL: results.csv of the Slurm run differs from the local run's"
  exit 1
fi
rows="$(($(wc -l < "$work/slurm/results.csv") - 1))"
echo "PASS: job $job, 6 runs in 3 chunks, $rows result rows as the local run's"
