#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in build-fuzz/
# (or FUZZ_BUILD) and runs each of them for SECONDS seconds from its seed corpus in fuzz/corpus/TARGET,
# JOBS targets at a time (default 2). The working corpus grows in build-fuzz/work/TARGET, findings land in
# build-fuzz/findings/TARGET; the executions and findings of each target are printed at the end.
# Exits non-zero when a target found something.
#   fuzz/run.sh SECONDS [TARGET ...]
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

seconds=${1:?usage: fuzz/run.sh SECONDS [TARGET ...]}
shift
jobs=${JOBS:-2}
build=${FUZZ_BUILD:-$root/build-fuzz}

bash scripts/setup.sh
cmake --preset fuzz -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for t in "$build"/fuzz_*; do targets+=("$(basename "$t" | sed 's/^fuzz_//')"); done
fi

mkdir -p "$build/logs"
# Scratch program folders live in memory where it can: the targets write files with every input.
tmp="$build/tmp"
[ -d /dev/shm ] && [ -w /dev/shm ] && tmp=/dev/shm
mkdir -p "$tmp"

run_one() {
  local t=$1
  local work="$build/work/$t" findings="$build/findings/$t"
  rm -rf "$findings"
  mkdir -p "$work" "$findings"
  local dict=()
  [ -f "fuzz/dict/$t.dict" ] && dict=(-dict="fuzz/dict/$t.dict")
  # The program folders of the target's processes, removed afterwards also when a crash left them behind.
  local scratch="$tmp/orlix-fuzz-$t" rc=0
  mkdir -p "$scratch"
  TMPDIR="$scratch" ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0 UBSAN_OPTIONS=print_stacktrace=1 \
    "$build/fuzz_$t" "$work" "fuzz/corpus/$t" "${dict[@]}" -max_total_time="$seconds" -timeout=1 \
      -rss_limit_mb=2048 -max_len=131072 -artifact_prefix="$findings/" -print_final_stats=1 \
      >"$build/logs/$t.log" 2>&1 || rc=$?
  rm -rf "$scratch"
  return "$rc"
}

status=0
pids=()
names=()
for t in "${targets[@]}"; do
  run_one "$t" & pids+=($!); names+=("$t")
  if [ ${#pids[@]} -ge "$jobs" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done

for t in "${names[@]}"; do
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/logs/$t.log" | grep -o '[0-9]*$' || echo "?")
  found=$(find "$build/findings/$t" -type f | wc -l)
  echo "$t: $runs executions, $found findings (log: $build/logs/$t.log)"
  [ "$found" -eq 0 ] || status=1
done
exit $status
