#!/usr/bin/env bash
# The memory and time of orlix-batch collect over a large study: RUNS finished runs (default 1,000), each with a
# demography file of ROWS lines (default 12,000, five types a line), made up here rather than simulated (every
# run's file is one file linked, so that the inputs cost no disk). Prints "key value" lines: the runs, the rows
# of results.csv, collect's peak resident memory (peak_kb) and its wall time (seconds).
#
#   bench/collect.sh [--runs N] [--rows N] [--build DIR]
#
# The build folder (default build-bench/) must hold orlix-batch; bench/run.sh builds it.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=1000
rows=12000
build="$PWD/build-bench"
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --rows) rows=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "usage: bench/collect.sh [--runs N] [--rows N] [--build DIR]" >&2; exit 2 ;;
  esac
done
batch="$build/orlix/orlix-batch"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf 'study big {experiment demo seed 1 replicates %s duration %s}\nsave demography 1\n' "$runs" "$rows" > "$work/big.swp"
"$batch" plan "$work/big.swp" --home "$build/orlix" > /dev/null
awk -v rows="$rows" 'BEGIN {
  printf "/TIME;egg;larva;pupa;queen;worker\r\n"
  for (i = 1; i <= rows; i++) printf "%d;%d;%d;%d;1;%d\r\n", i, i % 7, i % 5, i % 3, 4 + i % 11
}' > "$work/demograp.001"
for ((id = 1; id <= runs; id++)); do
  mkdir -p "$work/big/runs/$id/EXP/demo"
  ln "$work/demograp.001" "$work/big/runs/$id/EXP/demo/demograp.001"
  printf 'status=ok\nending=duration\nmessage=\ncycles=%s\nseconds=1.000000\npopulation=queen=1 worker=5\n' "$rows" \
    > "$work/big/runs/$id/run.txt"
done
start=$(date +%s%N)
/usr/bin/time -f "peak_kb %M" -o "$work/time" "$batch" collect "$work/big.swp" --home "$build/orlix" > /dev/null
end=$(date +%s%N)
echo "runs $runs"
echo "result_rows $(( $(wc -l < "$work/big/results.csv") - 1 ))"
cat "$work/time"
echo "seconds $(awk -v n=$((end - start)) 'BEGIN { printf "%.2f", n / 1e9 }')"
