#!/usr/bin/env bash
# orlix-plot on a large study summary: the time and the peak memory of drawing one type of a summary.csv of
# about SIZE megabytes (109 by default: 100 points with two targets, four types, a line every 100 cycles for
# 60 simulated days). Reading is line by line and keeps only the rows of the type drawn, so the time grows
# with the file's size and the memory with the rows drawn; a second file of a tenth the size shows the
# growth. "read" reads the file alone (a type it lacks: nothing is drawn), "drawn" reads and draws it.
#
#   bench/plot.sh [--program PATH] [--size MB]
set -euo pipefail
cd "$(dirname "$0")/.."
program="$PWD/build/orlix/orlix-plot"
size=109
while [ $# -gt 0 ]; do
  case "$1" in
    --program) program=$2; shift 2 ;;
    --size) size=$2; shift 2 ;;
    *) echo "usage: bench/plot.sh [--program PATH] [--size MB]" >&2; exit 2 ;;
  esac
done
[ -x "$program" ] || { echo "bench/plot.sh: no program $program (build first, or --program PATH)" >&2; exit 2; }
command -v /usr/bin/time >/dev/null || { echo "bench/plot.sh: needs /usr/bin/time (Debian's time)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A summary of about `megabytes` MB: each line is about 97 bytes.
make_summary() {
  local megabytes=$1 path=$2
  awk -v lines="$((megabytes * 1000000 / 97))" 'BEGIN {
    print "point,Simulation.feedingTime.value,Worker.foodLevel.increment,cycle,day,type,n,mean,sd,se,ci_low,ci_high,min,median,max"
    split("egg larva queen worker", types, " ")
    cycles = int(lines / 400) + 1
    for (p = 1; p <= 100; p++) for (c = 1; c <= cycles; c++) for (t = 1; t <= 4; t++) {
      mean = 10 + (p * 7 + c * 3 + t) % 40
      printf "%d,%d,%.6f,%d,%.10f,%s,8,%.6f,1.414214,0.5,%.6f,%.6f,%d,%d,%d\n", p, 1500 + p * 25, -0.002 * p, c * 100, c * 100 / 12000, types[t], mean, mean - 1.18, mean + 1.18, mean - 2, mean, mean + 2
    }
  }' > "$path"
}

printf '%-10s %12s %10s %18s\n' "summary" "size (MB)" "time (s)" "peak memory (MB)"
for megabytes in $((size / 10)) "$size"; do
  make_summary "$megabytes" "$work/summary.csv"
  actual=$(( $(stat -c %s "$work/summary.csv") / 1000000 ))
  /usr/bin/time -f "%e %M" -o "$work/time.txt" "$program" "$work/summary.csv" --type none \
    --out "$work/plot.png" >/dev/null 2>&1 || true
  read -r seconds kilobytes < <(tail -n 1 "$work/time.txt")
  printf '%-10s %12s %10s %18s\n' "read" "$actual" "$seconds" "$((kilobytes / 1024))"
  /usr/bin/time -f "%e %M" -o "$work/time.txt" "$program" "$work/summary.csv" --type worker --out "$work/plot.png" >/dev/null
  read -r seconds kilobytes < <(tail -n 1 "$work/time.txt")
  printf '%-10s %12s %10s %18s\n' "drawn" "$actual" "$seconds" "$((kilobytes / 1024))"
done
