#!/usr/bin/env bash
# The language's second edition at scale: the marks scenario (bench/scenarios/marks.spc, 1,000 workers that
# start and quit by chance, learn their thresholds, choose their way by the amounts of one evaporating and
# spreading mark and deposit it, in the 100 x 100 arena) for 3,000 cycles, the median of N runs pinned to one
# core, against the target of 5 million agent-cycles a second; then the cost of one cycle of a mark with 100,
# 1,156 and 10,000 places marked (orlix_bench_marks).
#
#   bench/marks.sh [--runs N] [--core N] [--build DIR]
#
# Builds a plain Release build in DIR (default build-bench-plain).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=5
core=$(( $(nproc) - 1 ))
build="$PWD/build-bench-plain"
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --core) core=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    *) echo "usage: bench/marks.sh [--runs N] [--core N] [--build DIR]" >&2; exit 2 ;;
  esac
done
echo "Building in Release ($build)..." >&2
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORLIX_PGO= >/dev/null
cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target orlix_bench_stress orlix_bench_marks >/dev/null
agents=$(mktemp)
trap 'rm -f "$agents"' EXIT
bench/scenarios/marks_agents.sh 1000 > "$agents"
for ((i = 0; i < runs; i++)); do
  taskset -c "$core" "$build/bench/orlix_bench_stress" bench/scenarios/marks.spc 3000 < "$agents" |
    awk '$1 == "agent_cycles_per_second" { print $2 }'
done | sort -g | awk -v runs="$runs" '{ v[NR] = $1 } END {
  m = (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2)
  printf "marks, 1,000 workers: %.2f M agent-cycles/s (median of %d; target above 5) %s\n", m / 1e6, runs,
    (m > 5e6 ? "met" : "NOT MET") }'
taskset -c "$core" "$build/bench/orlix_bench_marks" --benchmark_format=console 2>/dev/null | grep MarkCycle
