#!/usr/bin/env bash
# The benchmark suite: builds Orlix in Release and prints one table of figures, each the median of 5 runs
# pinned to one core: the start-up in the arena and in the colony nest, the demo over one simulated day,
# the stress scenario at 250, 1,000 and 4,000 workers interleaved with the peer (the stock ants model of
# agentscript under Node, bench/peers/), the ratios of those rounds, the time of 30 simulated days of the
# stress colony at 1,000 and 4,000 workers, the desktop program under xvfb-run with graphics every 9 cycles,
# the demo over one day with and without a movie (orlix-movie, a frame every 9 cycles), the throughput of
# studies (orlix-batch with one worker and with one per core, and the overhead of work per run) and the
# memory of collect over a large study (bench/collect.sh), with the targets.
#
#   bench/run.sh [--runs N] [--core N] [--build DIR] [--stress-cycles N] [--days N] [--quick] [--plain]
#
# The programs measured are built as the package is, in Release with profile guidance
# (scripts/profiled-build.sh); --plain measures a plain Release build instead, whose figures follow changes
# of the code without a new profile between them. --quick runs each figure once, the stress scenario for
# 3,000 cycles instead of 12,000, and 3 simulated days instead of 30 (the time scaled to 30). The build takes
# CMAKE_BUILD_PARALLEL_LEVEL jobs when it is set.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
runs=5
core=$(( $(nproc) - 1 ))
build="$root/build-bench"
stressCycles=12000
days=30
plain=0
while [ $# -gt 0 ]; do
  case "$1" in
    --runs) runs=$2; shift 2 ;;
    --core) core=$2; shift 2 ;;
    --build) build=$2; shift 2 ;;
    --stress-cycles) stressCycles=$2; shift 2 ;;
    --days) days=$2; shift 2 ;;
    --quick) runs=1; stressCycles=3000; days=3; shift ;;
    --plain) plain=1; shift ;;
    *) echo "usage: bench/run.sh [--runs N] [--core N] [--build DIR] [--stress-cycles N] [--days N] [--quick] [--plain]" >&2; exit 2 ;;
  esac
done

if [ "$plain" = 1 ]; then
  echo "Building in Release ($build)..." >&2
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORLIX_PGO= >/dev/null
  cmake --build "$build" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" >/dev/null
  buildKind="a plain Release build"
else
  echo "Building in Release with profile guidance ($build)..." >&2
  scripts/profiled-build.sh "$build" >/dev/null
  buildKind="the profile-guided Release build, as packaged"
fi
bench="$build/bench"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The median of the numbers on standard input.
median() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

# once NAME COMMAND...: runs the command once on the core, adding every "key value" line it prints and its
# peak resident memory (peak_kb) to $work/NAME.KEY, one line a run.
once() {
  local name=$1; shift
  /usr/bin/time -f "peak_kb %M" -o "$work/time" taskset -c "$core" "$@" > "$work/out" 2> "$work/err" || {
    echo "$name failed:" >&2; cat "$work/err" >&2; return 1; }
  cat "$work/out" "$work/time" | while read -r key value _; do
    [ -n "$value" ] && echo "$value" >> "$work/$name.$key"
  done
}
# measure NAME COMMAND...: the command `runs` times, as once does.
measure() {
  local name=$1; shift
  rm -f "$work/$name".*
  for ((i = 0; i < runs; i++)); do once "$name" "$@"; done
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

# The stress scenario and the peer, interleaved: each round runs the stress colony at 250, 1,000 and 4,000
# workers and the peer, one after the other on the same core, so that a change of the machine's load moves
# the figures of a round alike. The ratios (1,000 workers against the peer, the cost per agent-cycle at 4,000
# against 250) are taken within each round; the table gives their median and their spread over the rounds.
# The cost ratio is the exception to moving alike: the colony of 250 is bound by the core and the one of 4,000
# by memory, so other work on the same host slows the first far more, and the ratio is lowest when the host
# is busiest (a quiet host gives the highest). How much of the ratio is the larger colony doing more in an
# agent-cycle, bench/work.sh counts.
# stress NAME WORKERS CYCLES: one run of the stress colony, as once does.
stress() { once "$1" sh -c "exec \"$bench/orlix_bench_stress\" \"$root/bench/scenarios/stress.spc\" $3 < \"$work/agents.$2\""; }
for workers in 250 1000 4000; do
  "$root/bench/scenarios/stress_agents.sh" "$workers" > "$work/agents.$workers"
  rm -f "$work/stress_$workers".*
done
rm -f "$work"/peer.*
peer=0
if command -v node > /dev/null; then
  (cd "$root/bench/peers" && { [ -d node_modules/agentscript ] || npm ci --silent --no-audit --no-fund > /dev/null; })
  peer=1
fi
for ((round = 1; round <= runs; round++)); do
  echo "The stress scenario and the peer, round $round of $runs..." >&2
  for workers in 250 1000 4000; do stress "stress_$workers" "$workers" "$stressCycles"; done
  if [ "$peer" = 1 ]; then (cd "$root/bench/peers" && once peer node ants.mjs); fi
done
# ratioOf A B: the median, least and largest of the ratios A/B of the rounds' figures in files A and B.
ratioOf() {
  if [ ! -f "$1" ] || [ ! -f "$2" ]; then echo "nan nan nan"; return; fi
  paste "$1" "$2" | awk '{ print $1 / $2 }' > "$work/ratios"
  echo "$(median < "$work/ratios") $(sort -g "$work/ratios" | head -1) $(sort -g "$work/ratios" | tail -1)"
}
peerRatio=$(ratioOf "$work/stress_1000.agent_cycles_per_second" "$work/peer.ant_updates_per_second")
growth=$(ratioOf "$work/stress_250.agent_cycles_per_second" "$work/stress_4000.agent_cycles_per_second")

# The time the user waits for 30 simulated days (360,000 cycles) of the stress colony, one run each: a run
# this long is its own average. --days N runs N days and scales the time to 30.
for workers in 1000 4000; do
  echo "The stress scenario, $workers workers, $days simulated days..." >&2
  rm -f "$work/month_$workers".*
  stress "month_$workers" "$workers" $((days * 12000))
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

# The demo over one simulated day without and with a movie: orlix-run, and orlix-movie writing an MP4 of the
# nest picture (each frame drawn whole, as a refresh of the window draws it) every 9 cycles, the window's
# default refresh. Each run starts afresh in a program folder of its own; the figure is 12,000 cycles over the
# wall time of the whole run, the load included. Pinned to the one core like the others, the movie's encoding
# thread shares it: with cores to spare, it runs beside the colony.
echo "The demo over one day with and without a movie..." >&2
movieHome="$work/moviehome"
mkdir -p "$movieHome"
cp -r "$root/data/." "$movieHome/"
nanos() { date +%s%N; }
rm -f "$work"/filming.*
movie=nan
if [ -x "$build/orlix/orlix-movie" ]; then
  for ((i = 0; i < runs; i++)); do
    for program in run movie; do
      set -- --home "$movieHome" --seed 1 --max-cycles 12000 --quiet demo
      [ "$program" = movie ] && set -- "$@" --movie "$work/demo.mp4" --frame-every 9
      start=$(nanos)
      taskset -c "$core" "$build/orlix/orlix-$program" "$@" > "$work/filming.out"
      echo "12000 $start $(nanos)" | awk '{ print $1 / (($3 - $2) / 1e9) }' >> "$work/filming.$program"
    done
  done
  movie=$(median < "$work/filming.movie")
fi
unfilmed=$(median < "$work/filming.run")

echo "Studies..." >&2
# Demo-days per second of orlix-batch run with one worker and with one worker per core (8 one-day runs per
# worker), and the per-run overhead of work: its time over 200 runs of one cycle, less the runs' own loads
# and cycles (run.txt), per run.
cores=$(nproc)
batch="$build/orlix/orlix-batch"
studyFile() { printf 'study %s {experiment demo seed 1 replicates %s duration %s}\nsave demography 1000\n' "$1" "$2" "$3" > "$work/$1.swp"; }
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
# collect over 1,000 finished runs of 12,000 demography lines each (bench/collect.sh), once.
bench/collect.sh --build "$build" > "$work/collect"
collectKb=$(sed -n 's/^peak_kb //p' "$work/collect")
collectSeconds=$(sed -n 's/^seconds //p' "$work/collect")
days1=$(median < "$work/study.days1")
daysN=$(median < "$work/study.daysN")
overhead=$(median < "$work/study.overhead")

python3 - "$runs" "$core" "$stressCycles" "$days" "$buildKind" \
  "$(figure startup_arena seconds)" "$(figure startup_arena peak_kb)" \
  "$(figure startup_colony seconds)" "$(figure startup_colony peak_kb)" \
  "$(figure demo cycles_per_second)" "$(figure demo agent_cycles_per_second)" "$(figure demo seconds_per_day)" "$(figure demo peak_kb)" \
  "$(figure stress_250 agent_cycles_per_second)" "$(figure stress_250 peak_kb)" \
  "$(figure stress_1000 agent_cycles_per_second)" "$(figure stress_1000 peak_kb)" \
  "$(figure stress_4000 agent_cycles_per_second)" "$(figure stress_4000 peak_kb)" \
  "$(figure month_1000 seconds)" "$(figure month_4000 seconds)" "$(figure month_4000 peak_kb)" \
  "$desktop" "$(figure peer ant_updates_per_second)" $peerRatio $growth "$cores" "$days1" "$daysN" "$overhead" "$collectKb" "$collectSeconds" \
  "$unfilmed" "$movie" <<'PY'
import math, sys
a = sys.argv[1:]
runs, core, cycles, days, kind = a[0], a[1], a[2], int(a[3]), a[4]
f = [float(x) for x in a[5:]]
(su_a, su_a_kb, su_c, su_c_kb, d_cps, d_acps, d_day, d_kb,
 s250, s250_kb, s1000, s1000_kb, s4000, s4000_kb, m1000, m4000, m4000_kb,
 desktop, peer, ratio, ratio_lo, ratio_hi, growth, growth_lo, growth_hi,
 cores, days1, daysN, overhead, collect_kb, collect_s, unfilmed, filmed) = f

def num(x, unit=""):
    if math.isnan(x):
        return "n/a"
    if x >= 100:
        return f"{x:,.0f}{unit}"
    return f"{x:.3g}{unit}"

def spread(lo, hi, unit=""):
    return "" if math.isnan(lo) or lo == hi else f"{num(lo, unit)} to {num(hi, unit)}"

def verdict(ok):
    return "n/a" if ok is None else ("met" if ok else "MISSED")

def check(x, test):
    return None if math.isnan(x) else test(x)

month = "30 days" if days == 30 else f"30 days (from {days})"
scale = 30 / days
efficiency = daysN / (cores * days1)
rows = [
    ("start-up, arena: createExperiment", num(su_a * 1000, " ms"), "", "< 50 ms", check(su_a, lambda x: x < 0.05)),
    ("start-up, arena: peak memory", num(su_a_kb / 1024, " MB"), "", "< 50 MB", check(su_a_kb, lambda x: x < 50 * 1024)),
    ("start-up, colony: createExperiment", num(su_c * 1000, " ms"), "", "", None),
    ("start-up, colony: peak memory", num(su_c_kb / 1024, " MB"), "", "", None),
    ("demo, one day: cycles/s", num(d_cps), "", "", None),
    ("demo, one day: agent-cycles/s", num(d_acps), "", "", None),
    ("demo, one day: time", num(d_day, " s"), "", "< 1 s", check(d_day, lambda x: x < 1)),
    ("demo, one day: peak memory", num(d_kb / 1024, " MB"), "", "", None),
    ("stress, 250 workers: agent-cycles/s", num(s250), "", "", None),
    ("stress, 250 workers: peak memory", num(s250_kb / 1024, " MB"), "", "", None),
    ("stress, 1,000 workers: agent-cycles/s", num(s1000), "", ">= 10,000,000", check(s1000, lambda x: x >= 10e6)),
    ("stress, 1,000 workers: peak memory", num(s1000_kb / 1024, " MB"), "", "", None),
    ("stress, 4,000 workers: agent-cycles/s", num(s4000), "", "", None),
    ("stress, 4,000 workers: peak memory", num(s4000_kb / 1024, " MB"), "", "", None),
    ("stress: cost per agent-cycle, 4,000 / 250", num(growth, "x"), spread(growth_lo, growth_hi, "x"), "<= 1.2x",
     check(growth, lambda x: x <= 1.2)),
    (f"stress, 1,000 workers: {month}", num(m1000 * scale, " s"), "", "", None),
    (f"stress, 4,000 workers: {month}", num(m4000 * scale, " s"), "", "", None),
    ("stress, 4,000 workers: peak memory over the days", num(m4000_kb / 1024, " MB"), "", "", None),
    ("peer (agentscript ants, all out): ant-updates/s", num(peer), "", "", None),
    ("stress at 1,000 workers / peer", num(ratio, "x"), spread(ratio_lo, ratio_hi, "x"), ">= 20x",
     check(ratio, lambda x: x >= 20)),
    ("desktop, graphics every 9 cycles: cycles/s", num(desktop), "", ">= 3,000", check(desktop, lambda x: x >= 3000)),
    ("demo, one day, orlix-run: cycles/s", num(unfilmed), "", "", None),
    ("demo, one day, with an MP4 frame every 9 cycles: cycles/s", num(filmed), "", "", None),
    ("demo, one day: time of a movie frame", num((12000 / filmed - 12000 / unfilmed) / (12000 / 9 + 1) * 1000, " ms"),
     "", "", None),
    ("study, -j 1: demo-days/s", num(days1), "", "", None),
    (f"study, -j {int(cores)}: demo-days/s", num(daysN), "", "", None),
    (f"study: scaling efficiency on {int(cores)} cores", num(efficiency), "", ">= 0.85", check(efficiency, lambda x: x >= 0.85)),
    ("study: overhead of work per run", num(overhead, " ms"), "", "< 2 ms", check(overhead, lambda x: x < 2)),
    ("collect, 1,000 runs x 12,000 lines: time", num(collect_s, " s"), "", "", None),
    ("collect, 1,000 runs x 12,000 lines: peak memory", num(collect_kb / 1024, " MB"), "", "< 200 MB",
     check(collect_kb, lambda x: x < 200 * 1024)),
]
print(f"Orlix benchmarks of {kind}: median of {runs} runs on core {core}; stress over {int(cycles):,} cycles, "
      f"interleaved with the peer; the days one run each")
print()
width = max(len(r[0]) for r in rows)
spreadWidth = max(len("spread"), max(len(r[2]) for r in rows))
print(f"{'figure':<{width}}  {'value':>16}  {'spread':<{spreadWidth}}  {'target':>14}  result")
for name, value, between, target, ok in rows:
    print(f"{name:<{width}}  {value:>16}  {between:<{spreadWidth}}  {target:>14}  {verdict(ok) if target else ''}")
PY
