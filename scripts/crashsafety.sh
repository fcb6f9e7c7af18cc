#!/usr/bin/env bash
# Crash safety of experiment files: kills orlix-run with SIGKILL at random moments of a demo run that writes a
# snapshot every 50 cycles, ROUNDS times (default 50). After each kill, every experiment file left in the
# experiment's folder must load, and loading the latest snapshot must continue its run where it stopped.
# Not part of the normal suite. Uses the Release build in build/ (or ORLIX_BUILD), building orlix-run if needed.
#   scripts/crashsafety.sh [ROUNDS]
set -euo pipefail
cd "$(dirname "$0")/.."

rounds=${1:-50}
source scripts/lib/runnerhome.sh
runnerhome crash

failures=0
files_checked=0
leftovers=0
fail() {
  echo "round $round: $*" >&2
  failures=$((failures + 1))
}

# Loads FILE of the demo's folder as a copy in an experiment of its own, for CYCLES cycles without a restart;
# prints the runner's summary.
load_copy() {
  local file=$1 cycles=$2
  rm -rf "$home/EXP/check"
  mkdir -p "$home/EXP/check"
  cp "$folder/$file" "$home/EXP/check/$file"
  "$runner" --home "$home" --quiet --seed 1 load check --file "$file" --duration 1000000000 --repeat 1 \
    --max-cycles "$cycles" 2>"$home/check.err"
}

for round in $(seq 1 "$rounds"); do
  "$runner" --home "$home" --quiet --seed "$round" demo --save global=50 --infinite --duration 2000 \
    --max-cycles 1000000000 >/dev/null 2>&1 &
  pid=$!
  # A moment between 20 and 800 milliseconds into the run.
  sleep "$(printf '0.%03d' $((20 + RANDOM % 780)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true

  latest=""
  latest_index=-1
  for path in "$folder"/*; do
    name=$(basename "$path")
    case "$name" in
      *.exp) ;;
      *.tmp) leftovers=$((leftovers + 1)); continue ;;
      *) continue ;;
    esac
    files_checked=$((files_checked + 1))
    if ! load_copy "$name" 1 >/dev/null; then
      fail "$name does not load: $(cat "$home/check.err")"
    fi
    if [[ "$name" =~ ^simul([0-9]+)\.exp$ ]] && ((10#${BASH_REMATCH[1]} > latest_index)); then
      latest_index=$((10#${BASH_REMATCH[1]}))
      latest=$name
    fi
  done
  if [ -z "$latest" ]; then
    fail "no snapshot was left"
    continue
  fi
  time=$(grep -m1 '^global ' "$folder/$latest" | sed 's/.*{time \([-0-9]*\).*/\1/')
  summary=$(load_copy "$latest" 100) || { fail "$latest does not continue: $(cat "$home/check.err")"; continue; }
  cycle=$(echo "$summary" | sed -n 's/^cycle: //p')
  run=$(echo "$summary" | sed -n 's/^run: //p')
  if [ "$cycle" != "$((time + 100))" ] || [ "$run" != "$latest_index" ]; then
    fail "$latest (cycle $time, run $latest_index) continued to cycle $cycle, run $run"
  fi
  echo "round $round: killed at run $latest_index, cycle $time; $(ls "$folder" | grep -c '\.exp$') experiment files load"
done

echo "crash safety: $rounds kills, $files_checked experiment files loaded, $failures failures, $leftovers temporary files left by a kill"
[ "$failures" -eq 0 ]
