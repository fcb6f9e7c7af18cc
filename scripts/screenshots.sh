#!/usr/bin/env bash
# Takes the screenshots of the desktop program under a virtual display: the launcher's pages, the nest
# editor and the simulation window running the bundled demo, and the picture of a study (docs/hunger.swp)
# drawn by orlix-plot. They are written to docs/screenshots/ (or
# the folder given), after CYCLES cycles of the demo (120000, ten simulated days, unless given).
#
#   scripts/screenshots.sh [OUTPUT_FOLDER] [CYCLES]
set -euo pipefail
cd "$(dirname "$0")/.."

output="${1:-docs/screenshots}"
cycles="${2:-120000}"
build="${ORLIX_BUILD:-build}"

if ! command -v xvfb-run >/dev/null; then
    echo "screenshots.sh: xvfb-run is missing (scripts/setup.sh installs it)" >&2
    exit 1
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target orlix_screenshots
mkdir -p "$output"
xvfb-run -a -s "-screen 0 1280x800x24" "$build/tools/orlix_screenshots" "$build/orlix" "$output" "$cycles"

# The study picture of the README: docs/hunger.swp run and its summary drawn, offscreen.
cmake --build "$build" --target orlix-batch orlix-plot
study_out="$(mktemp -d)"
trap 'rm -rf "$study_out"' EXIT
"$build/orlix/orlix-batch" run docs/hunger.swp --out "$study_out" --quiet
"$build/orlix/orlix-plot" "$study_out/summary.csv" --type worker --out "$output/study-summary.png"
