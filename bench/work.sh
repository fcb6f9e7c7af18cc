#!/usr/bin/env bash
# The work of an agent-cycle of the stress colony, counted rather than timed: the instructions it runs (by
# callgrind) and how often an agent acts, steps at random, follows stimuli and ends a task, at 250, 1,000 and
# 4,000 workers over the cycles bench/run.sh times. The counts are the same on every run and under any load
# of the machine. They split the cost per agent-cycle that bench/run.sh times at 4,000 workers against 250
# in two: the colony doing more in an agent-cycle (in a crowded nest more steps fail, and an agent whose step
# failed acts again in the next cycle instead of waiting), and the machine taking longer over the same work
# (a colony whose data no longer fits a core's caches). The timed ratio over the ratio of instructions is
# the second.
#
#   bench/work.sh [--cycles N] [--build DIR]
#
# Each size runs for one cycle and for N (12,000 unless given); the differences leave the start-up out. The
# program is a plain Release build in build-bench-work/, unless --build names a build that holds
# bench/orlix_bench_stress. The six runs go side by side; the 4,000 workers take about five minutes.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
cycles=12000
build="$root/build-bench-work"
given=0
while [ $# -gt 0 ]; do
  case "$1" in
    --cycles) cycles=$2; shift 2 ;;
    --build) build=$2; given=1; shift 2 ;;
    *) echo "usage: bench/work.sh [--cycles N] [--build DIR]" >&2; exit 2 ;;
  esac
done
command -v valgrind > /dev/null || { echo "bench/work.sh needs valgrind (scripts/setup.sh installs it)" >&2; exit 1; }
if [ "$given" = 0 ]; then
  echo "Building in Release ($build)..." >&2
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORLIX_PGO= -DORLIX_CORE_ONLY=ON > /dev/null
  cmake --build "$build" --target orlix_bench_stress -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" > /dev/null
fi
program="$build/bench/orlix_bench_stress"
[ -x "$program" ] || { echo "no $program" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "The stress colony under callgrind, 1 and $cycles cycles at 250, 1,000 and 4,000 workers..." >&2
pids=()
for workers in 250 1000 4000; do
  "$root/bench/scenarios/stress_agents.sh" "$workers" > "$work/agents.$workers"
  for n in 1 "$cycles"; do
    valgrind --tool=callgrind --callgrind-out-file="$work/calls.$workers.$n" "$program" \
      "$root/bench/scenarios/stress.spc" "$n" < "$work/agents.$workers" > "$work/out.$workers.$n" 2> "$work/err.$workers.$n" &
    pids+=($!)
  done
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
if [ "$failed" = 1 ]; then
  cat "$work"/err.* >&2
  exit 1
fi

python3 - "$work" "$cycles" <<'PY'
import re
import sys

work, cycles = sys.argv[1], sys.argv[2]
# The calls counted, by the start of the callee's name: the functions stay out of line in a Release build.
counted = [("acts", "TAgent::actNow()"), ("random steps", "TMovingAgent::randomStep("),
           ("follows", "TMovingAgent::follow("), ("task ends", "TAgent::endTask()")]


def agent_cycles(workers, n):
    values = dict(line.split()[:2] for line in open(f"{work}/out.{workers}.{n}") if len(line.split()) >= 2)
    return float(values["agent_cycles_per_second"]) * float(values["seconds"])


def record(workers, n):
    names, calls, total, callee = {}, {label: 0 for label, _ in counted}, 0, None
    for line in open(f"{work}/calls.{workers}.{n}"):
        if line.startswith(("fn=", "cfn=")):
            match = re.match(r"c?fn=\((\d+)\)(?: (.*))?", line)
            if match.group(2):
                names[match.group(1)] = match.group(2).strip()
            callee = names.get(match.group(1), "") if line.startswith("cfn=") else None
        elif line.startswith("calls=") and callee is not None:
            for label, name in counted:
                if callee.startswith(name):
                    calls[label] += int(line.split("=")[1].split()[0])
            callee = None
        elif line.startswith("summary:"):
            total = int(line.split()[1])
    return total, calls


rows = {}
for workers in (250, 1000, 4000):
    total_one, calls_one = record(workers, 1)
    total_all, calls_all = record(workers, cycles)
    span = agent_cycles(workers, cycles) - agent_cycles(workers, 1)
    rows[workers] = [(total_all - total_one) / span] + [(calls_all[label] - calls_one[label]) / span for label, _ in counted]

heads = ["instructions"] + [label for label, _ in counted]
print(f"The stress colony's work per agent-cycle over {int(cycles):,} cycles (start-up left out), counted by callgrind")
print()
print("| workers | " + " | ".join(heads) + " |")
print("|---" * (len(heads) + 1) + "|")
for workers, row in rows.items():
    print(f"| {workers:,} | {row[0]:,.0f} | " + " | ".join(f"{value:.3f}" for value in row[1:]) + " |")
ratio = [big / small if small > 0 else float("nan") for big, small in zip(rows[4000], rows[250])]
print("| 4,000 / 250 | " + " | ".join(f"{value:.2f}x" for value in ratio) + " |")
print()
print(f"The cost per agent-cycle that bench/run.sh times at 4,000 workers against 250, divided by "
      f"{ratio[0]:.2f}, is what the machine adds to the same work.")
PY
