#!/usr/bin/env bash
# The benchmark suite: builds Orlix in Release and prints one table of figures, each the median of 5 runs
# pinned to one core: the start-up in the arena and in the colony nest, the demo over one simulated day,
# the stress scenario at 250, 1,000 and 4,000 workers, the desktop program under xvfb-run with graphics
# every 9 cycles, the peer (the stock ants model of agentscript under Node), and the throughput of studies
# (orlix-batch with one worker and with one per core, and the overhead of work per run), with the targets.
#
#   bench/run.sh [--runs N] [--core N] [--build DIR] [--stress-cycles N] [--quick]
#
# --quick runs each figure once and the stress scenario for 3,000 cycles instead of 12,000.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=5
core=$(( $(nproc) - 1 ))
build="$root/build-bench"
stressCycles=12000
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --core) core=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --stress-cycles) stressCycles=$2; shift 2 ;;
    --quick) runs=1; stressCycles=3000; shift ;;
    *) echo "usage: bench/run.sh [--runs N] [--core N] [--build DIR] [--stress-cycles N] [--quick]" >&2; exit 2 ;;
  esac
done

echo "Building in Release ($build)..." >&2
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
bench="$build/bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# measure NAME COMMAND...: runs the command `runs` times on the core, keeping every "key value" line it
# prints and its peak resident memory (peak_kb) in $work/NAME.KEY, one line a run.
measure() {
  local name=$1; shift
  rm -f "$work/$name".*
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f "peak_kb %M" -o "$work/time" taskset -c "$core" "$@" > "$work/out" 2> "$work/err" || {
      echo "$name failed:" >&2; cat "$work/err" >&2; return 1; }
    cat "$work/out" "$work/time" | while read -r key value _; do
      [ -n "$value" ] && echo "$value" >> "$work/$name.$key"
    done
  done
}
figure() { if [ -f "$work/$1.$2" ]; then median < "$work/$1.$2"; else echo nan; fi; }

echo "Start-up..." >&2
for nest in arena colony; do measure "startup_$nest" "$bench/orlix_bench_startup" "$nest.nst"; done

echo "The demo over one day..." >&2
# The counters of each run's JSON, as "key value" lines.
rm -f "$work"/demo.*
for ((i = 0; i < runs; i++)); do
  /usr/bin/time -f "%M" -o "$work/time" taskset -c "$core" "$bench/orlix_bench_demo_day" --benchmark_out="$work/demo.json" \
    --benchmark_out_format=json > /dev/null 2>&1
  python3 - "$work/demo.json" >> "$work/demo.lines" <<'PY'
import json, sys
run = json.load(open(sys.argv[1]))["benchmarks"][0]
print("cycles_per_second", run["cycles_per_second"])
print("agent_cycles_per_second", run["agent_cycles_per_second"])
print("seconds_per_day", 12000 / run["cycles_per_second"])
PY
  echo "peak_kb $(cat "$work/time")" >> "$work/demo.lines"
done
while read -r key value; do echo "$value" >> "$work/demo.$key"; done < "$work/demo.lines"

for workers in 250 1000 4000; do
  echo "The stress scenario, $workers workers..." >&2
  "$root/bench/scenarios/stress_agents.sh" "$workers" > "$work/agents.$workers"
  measure "stress_$workers" sh -c "exec \"$bench/orlix_bench_stress\" \"$root/bench/scenarios/stress.spc\" $stressCycles < \"$work/agents.$workers\""
done

desktop=nan
if [ -x "$bench/orlix_bench_desktop_demo" ] && command -v xvfb-run > /dev/null; then
  echo "The desktop program under xvfb-run..." >&2
  for ((i = 0; i < runs; i++)); do
    taskset -c "$core" xvfb-run -a -s "-screen 0 1600x1000x24" "$bench/orlix_bench_desktop_demo" \
      --benchmark_filter=DesktopDemoGraphics --benchmark_out="$work/desktop.json" --benchmark_out_format=json > /dev/null 2>&1
    python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["benchmarks"][0]["cycles_per_second"])' "$work/desktop.json" >> "$work/desktop.cps"
  done
  desktop=$(median < "$work/desktop.cps")
fi

echo "Studies..." >&2
# Demo-days per second of orlix-batch run with one worker and with one worker per core (8 one-day runs per
# worker), and the per-run overhead of work: its time over 200 runs of one cycle, less the runs' own loads
# and cycles (run.txt), per run.
cores=$(nproc)
batch="$build/orlix/orlix-batch"
studyFile() { printf 'study %s {experiment demo seed 1 replicates %s duration %s}\nsave demography 1000\n' "$1" "$2" "$3" > "$work/$1.swp"; }
nanos() { date +%s%N; }
studyFile days1 8 12000
studyFile daysN $((8 * cores)) 12000
studyFile tiny 200 1
for ((i = 0; i < runs; i++)); do
  for case in "days1 1 8" "daysN $cores $((8 * cores))"; do
    set -- $case
    rm -rf "$work/$1"
    start=$(nanos)
    "$batch" run "$work/$1.swp" -j "$2" --quiet --home "$build/orlix" > /dev/null
    echo "$3 $start $(nanos)" | awk '{ print $1 / (($3 - $2) / 1e9) }' >> "$work/study.$1"
  done
  rm -rf "$work/tiny"
  "$batch" plan "$work/tiny.swp" --home "$build/orlix" > /dev/null
  start=$(nanos)
  "$batch" work "$work/tiny.swp" --all --quiet --home "$build/orlix"
  end=$(nanos)
  cat "$work"/tiny/runs/*/run.txt | sed -n 's/^seconds=//p' |
    awk -v wall="$(( end - start ))" '{ own += $1; n++ } END { print (wall / 1e9 - own) / n * 1000 }' >> "$work/study.overhead"
done
days1=$(median < "$work/study.days1")
daysN=$(median < "$work/study.daysN")
overhead=$(median < "$work/study.overhead")

peer=nan
if command -v node > /dev/null; then
  echo "The peer..." >&2
  (cd "$root/bench/peers" && { [ -d node_modules/agentscript ] || npm ci --silent --no-audit --no-fund > /dev/null; })
  (cd "$root/bench/peers" && measure peer node ants.mjs)
  peer=$(figure peer ant_updates_per_second)
fi

python3 - "$runs" "$core" "$stressCycles" \
  "$(figure startup_arena seconds)" "$(figure startup_arena peak_kb)" \
  "$(figure startup_colony seconds)" "$(figure startup_colony peak_kb)" \
  "$(figure demo cycles_per_second)" "$(figure demo agent_cycles_per_second)" "$(figure demo seconds_per_day)" "$(figure demo peak_kb)" \
  "$(figure stress_250 agent_cycles_per_second)" "$(figure stress_250 peak_kb)" \
  "$(figure stress_1000 agent_cycles_per_second)" "$(figure stress_1000 peak_kb)" \
  "$(figure stress_4000 agent_cycles_per_second)" "$(figure stress_4000 peak_kb)" \
  "$desktop" "$peer" "$cores" "$days1" "$daysN" "$overhead" <<'PY'
import math, sys
a = sys.argv[1:]
runs, core, cycles = a[0], a[1], a[2]
f = [float(x) for x in a[3:]]
(su_a, su_a_kb, su_c, su_c_kb, d_cps, d_acps, d_day, d_kb,
 s250, s250_kb, s1000, s1000_kb, s4000, s4000_kb, desktop, peer, cores, days1, daysN, overhead) = f

def num(x, unit=""):
    if math.isnan(x):
        return "n/a"
    if x >= 100:
        return f"{x:,.0f}{unit}"
    return f"{x:.3g}{unit}"

def verdict(ok):
    return "n/a" if ok is None else ("met" if ok else "MISSED")

def check(x, test):
    return None if math.isnan(x) else test(x)

ratio = s1000 / peer if peer and not math.isnan(peer) else float("nan")
growth = s250 / s4000
efficiency = daysN / (cores * days1)
rows = [
    ("start-up, arena: createExperiment", num(su_a * 1000, " ms"), "< 50 ms", check(su_a, lambda x: x < 0.05)),
    ("start-up, arena: peak memory", num(su_a_kb / 1024, " MB"), "< 50 MB", check(su_a_kb, lambda x: x < 50 * 1024)),
    ("start-up, colony: createExperiment", num(su_c * 1000, " ms"), "", None),
    ("start-up, colony: peak memory", num(su_c_kb / 1024, " MB"), "", None),
    ("demo, one day: cycles/s", num(d_cps), "", None),
    ("demo, one day: agent-cycles/s", num(d_acps), "", None),
    ("demo, one day: time", num(d_day, " s"), "< 1 s", check(d_day, lambda x: x < 1)),
    ("demo, one day: peak memory", num(d_kb / 1024, " MB"), "", None),
    ("stress, 250 workers: agent-cycles/s", num(s250), "", None),
    ("stress, 250 workers: peak memory", num(s250_kb / 1024, " MB"), "", None),
    ("stress, 1,000 workers: agent-cycles/s", num(s1000), ">= 5,000,000", check(s1000, lambda x: x >= 5e6)),
    ("stress, 1,000 workers: peak memory", num(s1000_kb / 1024, " MB"), "", None),
    ("stress, 4,000 workers: agent-cycles/s", num(s4000), "", None),
    ("stress, 4,000 workers: peak memory", num(s4000_kb / 1024, " MB"), "", None),
    ("stress: cost per agent-cycle, 4,000 / 250", num(growth, "x"), "<= 1.5x", check(growth, lambda x: x <= 1.5)),
    ("desktop, graphics every 9 cycles: cycles/s", num(desktop), ">= 3,000", check(desktop, lambda x: x >= 3000)),
    ("peer (agentscript ants): ant-updates/s", num(peer), "", None),
    ("stress at 1,000 workers / peer", num(ratio, "x"), ">= 15x", check(ratio, lambda x: x >= 15)),
    ("study, -j 1: demo-days/s", num(days1), "", None),
    (f"study, -j {int(cores)}: demo-days/s", num(daysN), "", None),
    (f"study: scaling efficiency on {int(cores)} cores", num(efficiency), ">= 0.85", check(efficiency, lambda x: x >= 0.85)),
    ("study: overhead of work per run", num(overhead, " ms"), "< 2 ms", check(overhead, lambda x: x < 2)),
]
print(f"Orlix benchmarks: median of {runs} runs on core {core}; stress over {int(cycles):,} cycles")
print()
width = max(len(r[0]) for r in rows)
print(f"{'figure':<{width}}  {'value':>16}  {'target':>14}  result")
for name, value, target, ok in rows:
    print(f"{name:<{width}}  {value:>16}  {target:>14}  {verdict(ok) if target else ''}")
PY
