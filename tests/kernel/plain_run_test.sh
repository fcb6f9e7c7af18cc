#!/usr/bin/env bash
# orlix-run with --plain (every optimisation of the kernel replaced by its plain rule) writes what it writes
# without: the demo for a simulated day and the stress colony (150 workers) for 1,000 cycles, each side in a
# copy of the program folder of its own, with the same seeds; every file written, the events and the console
# output must be equal byte for byte.
#
#   plain_run_test.sh PROGRAM_DIR SOURCE_DIR
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: plain_run_test.sh PROGRAM_DIR SOURCE_DIR" >&2; exit 2; }
program=$1
root=$2
work=$(mktemp -d /tmp/orlix-plain-test.XXXXXX)
trap 'rm -rf "$work"' EXIT
mapfile -t agents < <("$root/bench/scenarios/stress_agents.sh" 150)

for side in fast plain; do
  home="$work/$side"
  cp -r "$program/." "$home/"
  run=("$home/orlix-run" --home "$home" --quiet --repeat 1)
  [ "$side" = plain ] && run+=(--plain)
  "${run[@]}" --seed 7 --duration 12000 --save global=3000 --save positions=500 --save tasks=500 \
    --events "$work/$side.demo.events" demo > "$work/$side.demo.out" 2>&1
  "${run[@]}" --seed 3 --duration 1000 --save demography=100 --save positions=250 --save taskfreq=250 \
    --events "$work/$side.stress.events" --species "$root/bench/scenarios/stress.spc" --nest "$home/NESTS/arena.nst" \
    "${agents[@]}" create stress > "$work/$side.stress.out" 2>&1
done

status=0
for file in demo.events demo.out stress.events stress.out; do
  cmp "$work/fast.$file" "$work/plain.$file" || status=1
done
diff -r "$work/fast/EXP" "$work/plain/EXP" || status=1
written=$(find "$work/fast/EXP/demo" "$work/fast/EXP/stress" -type f | wc -l)
if [ "$written" -lt 8 ]; then
  echo "the runs wrote only $written files"
  status=1
fi
[ "$status" = 0 ] && echo "orlix-run --plain wrote the same $written files, events and output as without."
exit "$status"
