#!/usr/bin/env bash
# Long run: the demo with --infinite --duration 2000 for CYCLES cycles (default 500,000: 250 runs, each one a
# restart from the seed). Samples the runner's resident memory and open file handles while it runs; fails when
# the memory after the first restart grows by more than 10% or the file handles grow at all. Prints the figures.
# Not part of the normal suite. Uses the Release build in build/ (or ORLIX_BUILD), building orlix-run if needed.
#   scripts/soak.sh [CYCLES]
set -euo pipefail
cd "$(dirname "$0")/.."

cycles=${1:-500000}
source scripts/lib/runnerhome.sh
runnerhome soak

start=$(date +%s.%N)
"$runner" --home "$home" --quiet --seed 1 demo --infinite --duration 2000 --max-cycles "$cycles" \
  >"$home/summary.txt" 2>"$home/errors.txt" &
pid=$!

# One sample a line: the run's number (the highest snapshot index), resident KiB, open file handles.
samples="$home/samples.txt"
: >"$samples"
while kill -0 "$pid" 2>/dev/null; do
  rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
  fds=$(ls "/proc/$pid/fd" 2>/dev/null | wc -l || true)
  runs=$(ls "$folder" 2>/dev/null | sed -n 's/^simul\([0-9]*\)\.exp$/\1/p' | sort -n | tail -1)
  [ -n "$rss" ] && [ "$fds" -gt 0 ] && echo "$((10#${runs:-0})) $rss $fds" >>"$samples"
  sleep 0.02
done
status=0
wait "$pid" || status=$?
seconds=$(awk -v start="$start" -v end="$(date +%s.%N)" 'BEGIN { printf "%.1f", end - start }')
if [ "$status" -ne 0 ]; then
  echo "soak: orlix-run failed with status $status: $(cat "$home/errors.txt")" >&2
  exit 1
fi

# The baseline is the first sample of the second run, once the first restart is behind.
read -r first_run_rss < <(awk '$1 >= 2 {print $2; exit}' "$samples")
if [ -z "${first_run_rss:-}" ]; then
  echo "soak: too few samples after the first restart ($(wc -l <"$samples") in all)" >&2
  exit 1
fi
read -r peak_rss peak_fds last_rss count < <(awk '$1 >= 2 {if ($2 > r) r = $2; if ($3 > f) f = $3; lr = $2; n++}
  END {print r, f, lr, n}' "$samples")
# A handle is open for a moment while a file is written: the handles at rest are the fewest of a stretch of
# samples, the first ten after the first restart and the last ten.
first_fds=$(awk '$1 >= 2 {print $3}' "$samples" | head -10 | sort -n | head -1)
last_fds=$(awk '$1 >= 2 {print $3}' "$samples" | tail -10 | sort -n | head -1)
runs=$(sed -n 's/^run: //p' "$home/summary.txt")
growth=$(awk -v a="$first_run_rss" -v b="$peak_rss" 'BEGIN {printf "%.1f", (b - a) * 100 / a}')
echo "soak: $cycles cycles in $seconds s, $runs runs; $count samples after the first restart"
echo "soak: resident memory ${first_run_rss} KiB after the first restart, peak ${peak_rss} KiB (+${growth}%), last ${last_rss} KiB"
echo "soak: open file handles at rest ${first_fds} after the first restart, ${last_fds} at the end (${peak_fds} while writing)"
awk -v a="$first_run_rss" -v b="$peak_rss" 'BEGIN {exit !(b <= a * 1.10)}' || { echo "soak: memory grew by more than 10%" >&2; exit 1; }
[ "$last_fds" -le "$first_fds" ] || { echo "soak: file handles leak" >&2; exit 1; }
