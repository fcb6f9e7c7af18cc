#!/usr/bin/env bash
# Sets up the machine, builds Orlix in Release and runs the demo colony for one simulated day
# (12,000 cycles) with the headless runner, then says where its files are.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)"

echo "Running the demo colony for one simulated day..."
build/orlix/orlix-run demo --duration 12000
echo
echo "The demo's files are in build/orlix/EXP/demo/:"
echo "  seed.exp      the state every run starts from"
echo "  simul001.exp  the snapshot of the run (every simulated day)"
echo "  demograp.001  the number of agents of each type, every 1000 cycles"
echo "  taskfreq.001  how often each worker ran each task, per simulated day"
echo "The whole demo, 30 simulated days: build/orlix/orlix-run demo"
