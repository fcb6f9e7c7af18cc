#!/usr/bin/env bash
# Builds Orlix in Release with profile guidance into BUILD_DIR (the package and the benchmarks are built so):
# first the core and orlix-run, instrumented, which run every bundled experiment for three simulated days and
# a large colony (bench/scenarios/stress.spc with 250 workers) for one, recording how often each branch of
# the code is taken; then every target, optimised by that record. The programs write the same files as a
# plain Release build's: the record changes the code's layout and inlining, not what it computes.
#
#   scripts/profiled-build.sh [--target NAME]... BUILD_DIR [CMAKE_OPTION...]
#
# --target builds only those targets with the record (all of them by default). The build takes
# CMAKE_BUILD_PARALLEL_LEVEL jobs when it is set.
set -euo pipefail
usage="usage: scripts/profiled-build.sh [--target NAME]... BUILD_DIR [CMAKE_OPTION...]"
targets=()
while [ "${1:-}" = --target ]; do
  [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
  targets+=(--target "$2"); shift 2
done
[ $# -ge 1 ] || { echo "$usage" >&2; exit 2; }
cd "$(dirname "$0")/.."
root=$PWD
build=$(realpath -m "$1"); shift
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORLIX_PGO=generate "$@" >/dev/null
cmake --build "$build" -j "$jobs" --target orlix-run orlix_data >/dev/null
profile=$(cmake -L -N "$build" | sed -n 's/^ORLIX_PGO_DIR:PATH=//p')
rm -rf "$profile"
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cp -r "$build/orlix/." "$home/"
run=("$home/orlix-run" --home "$home" --seed 1 --quiet --repeat 1)
for experiment in "$home"/EXP/*/; do
  "${run[@]}" --duration 36000 load "$(basename "$experiment")" >/dev/null
done
mapfile -t agents < <(bench/scenarios/stress_agents.sh 250)
"${run[@]}" --duration 12000 --species "$root/bench/scenarios/stress.spc" --nest "$home/NESTS/arena.nst" "${agents[@]}" \
  create profiled-colony >/dev/null

cmake -S . -B "$build" -DORLIX_PGO=use >/dev/null
cmake --build "$build" -j "$jobs" "${targets[@]}"
