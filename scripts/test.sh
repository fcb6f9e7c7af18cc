#!/usr/bin/env bash
# Sets up the machine, checks the format of the lines changed since main (scripts/check-format.sh), builds
# Orlix in Release (assertions kept) and runs every test; then builds it again with AddressSanitizer and
# UndefinedBehaviorSanitizer, the windows included, and runs those too but the model library's long science
# tests (the Release build runs them).
# Both builds make every compiler warning an error (CMakePresets.json holds the builds' settings). Then the
# headless runner is built with profile guidance, as the package is (scripts/profiled-build.sh, in
# build-profiled/), and must write what the plain build's writes. Last, the fuzz targets are built (clang),
# so that the core keeps building there; fuzz/run.sh runs them.
# Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
bash scripts/check-format.sh

jobs=$(nproc)

for preset in release sanitize; do
  cmake --preset "$preset" -DORLIX_WARNINGS_AS_ERRORS=ON >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  ctest --preset "$preset" -j "$jobs"
done

bash scripts/profiled-build.sh --target orlix-run build-profiled -DORLIX_CORE_ONLY=ON -DORLIX_WARNINGS_AS_ERRORS=ON
bash tests/profiled/same_results.sh build build-profiled

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"

echo "All tests passed."
