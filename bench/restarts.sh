#!/usr/bin/env bash
# The cost of a restart against the number of files in the experiment's folder: orlix-run makes a series of
# 301 runs of one cycle each (300 restarts, each naming a new snapshot) in an empty folder, then in a folder
# that already holds 50,000 other files, and prints the median time of each over 3 tries and their ratio.
# A restart finds its file names without reading the folder again, so the two stay alike; the script fails
# when the full folder takes more than twice as long.
#
#   bench/restarts.sh [--build DIR] [--files N]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build="$root/build"
files=50000
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --files) files=$2; shift 2 ;;
    *) echo "usage: bench/restarts.sh [--build DIR] [--files N]" >&2; exit 2 ;;
  esac
done
runner="$build/orlix/orlix-run"
[ -x "$runner" ] || { echo "no $runner: build first (cmake --build $build)" >&2; exit 2; }

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cp -r "$build/orlix/PRIVATE" "$build/orlix/IMAGES" "$home/"
mkdir -p "$home/SPECIES" "$home/NESTS" "$home/EXP"
cp "$root/tests/fixtures/experiments/tiny.spc" "$home/SPECIES/"
cp "$root/tests/fixtures/experiments/corridor.nst" "$home/NESTS/"

# series NAME: the seconds 300 restarts take in EXP/NAME (its run files removed first, other files kept).
series() {
  rm -f "$home/EXP/$1"/seed.exp "$home/EXP/$1"/simul*.exp
  local start end
  start=$(date +%s.%N)
  "$runner" --home "$home" --quiet --seed 1 create "$1" --species tiny.spc --nest corridor.nst \
    --agent Queen@2,2 --duration 1 --repeat 301 > /dev/null
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
median() { sort -g | sed -n 2p; }

mkdir -p "$home/EXP/full"
(cd "$home/EXP/full" && seq -f "other%05g.dat" 1 "$files" | xargs touch)
empty=$(for _ in 1 2 3; do series empty; done | median)
full=$(for _ in 1 2 3; do series full; done | median)
runs=$(find "$home/EXP/full" -name 'simul*.exp' | wc -l)
[ "$runs" -eq 301 ] || { echo "the series wrote $runs snapshots, not 301" >&2; exit 1; }

ratio=$(awk -v a="$empty" -v b="$full" 'BEGIN { print b / a }')
printf '300 restarts, empty folder:          %.3f s\n' "$empty"
printf '300 restarts, next to %d files:  %.3f s\n' "$files" "$full"
printf 'ratio:                               %.2fx (at most 2x)\n' "$ratio"
awk -v r="$ratio" 'BEGIN { exit !(r <= 2) }'
