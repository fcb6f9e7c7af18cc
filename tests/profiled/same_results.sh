#!/usr/bin/env bash
# The profile-guided build computes what the plain build computes: the headless runner of each build, in a copy
# of its own program folder, runs the demo for two simulated days and the stress colony (1,000 workers) for
# 3,000 cycles with the same seeds, and every file written, the events and the console output must be equal
# byte for byte.
#
#   same_results.sh PLAIN_BUILD PROFILED_BUILD
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: same_results.sh PLAIN_BUILD PROFILED_BUILD" >&2; exit 2; }
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d /tmp/orlix-profiled-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
mapfile -t agents < <("$root/bench/scenarios/stress_agents.sh" 1000)

for side in plain profiled; do
  build=$1; [ "$side" = profiled ] && build=$2
  home="$work/$side"
  cp -r "$build/orlix/." "$home/"
  run=("$home/orlix-run" --home "$home" --quiet --repeat 1)
  "${run[@]}" --seed 7 --duration 24000 --events "$work/$side.demo.events" demo > "$work/$side.demo.out" 2>&1
  "${run[@]}" --seed 3 --duration 3000 --save demography=500 --save positions=250 --events "$work/$side.stress.events" \
    --species "$root/bench/scenarios/stress.spc" --nest "$home/NESTS/arena.nst" "${agents[@]}" create stress \
    > "$work/$side.stress.out" 2>&1
done

status=0
for file in demo.events demo.out stress.events stress.out; do
  cmp "$work/plain.$file" "$work/profiled.$file" || status=1
done
diff -r "$work/plain/EXP" "$work/profiled/EXP" || status=1
written=$(find "$work/plain/EXP/demo" "$work/plain/EXP/stress" -type f | wc -l)
if [ "$written" -lt 6 ]; then
  echo "the runs wrote only $written files"
  status=1
fi
[ "$status" = 0 ] && echo "The profile-guided build wrote the same $written files, events and output as the plain build."
exit "$status"
