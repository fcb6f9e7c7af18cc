#!/usr/bin/env bash
# The time and memory of planning large studies and of status on them: a 1000 x 1000 grid (1,000,000 points),
# a values list of 400,000 numbers, and status on a study of 100,000 points. Prints "key value" lines: the
# wall seconds and peak resident memory (kB) of each command.
#
#   bench/plan.sh [--build DIR]
#
# The build folder (default build-bench/) must hold orlix-batch; bench/run.sh builds it.
set -euo pipefail
cd "$(dirname "$0")/.."
build="$PWD/build-bench"
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    *) echo "usage: bench/plan.sh [--build DIR]" >&2; exit 2 ;;
  esac
done
batch="$build/orlix/orlix-batch"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# measure NAME COMMAND...: "NAME_seconds S" and "NAME_kb K".
measure() {
  local name=$1
  shift
  local start end
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/time" "$@" > /dev/null
  end=$(date +%s%N)
  echo "${name}_seconds $(awk -v n=$((end - start)) 'BEGIN { printf "%.2f", n / 1e9 }')"
  echo "${name}_kb $(cat "$work/time")"
}

printf 'study grid {experiment demo duration 100}\nvary Worker.feedme.threshold {from 1 to 1000 step 1}\n'\
'vary Worker.foodLevel.init {from 1 to 1000 step 1}\n' > "$work/grid.swp"
awk 'BEGIN { printf "study list {experiment demo duration 100}\nvary Worker.feedme.threshold {values"
             for (i = 1; i <= 400000; i++) printf " %d", i
             printf "}\n" }' > "$work/list.swp"
printf 'study wide {experiment demo duration 100}\nvary Worker.feedme.threshold {from 1 to 100000 step 1}\n' > "$work/wide.swp"
measure plan_grid_1000x1000 "$batch" plan "$work/grid.swp" --home "$build/orlix"
measure plan_values_400000 "$batch" plan "$work/list.swp" --home "$build/orlix"
"$batch" plan "$work/wide.swp" --home "$build/orlix" > /dev/null
measure status_100000_points "$batch" status "$work/wide.swp" --home "$build/orlix"
