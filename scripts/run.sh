#!/usr/bin/env bash
# Sets up the machine, builds Orlix in Release and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)"

echo "Orlix is built in build/orlix/ (the program folder)."
echo "There is nothing to start yet: the simulation and its programs are still being built."
