#!/usr/bin/env bash
# Sets up the machine, builds Orlix in Release and starts the desktop program on its launcher, where the
# bundled demo colony waits on the page "Open an Experiment". Without a display it says so and runs the demo
# headless for one simulated day (12,000 cycles) instead, then says where its files are.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    echo "Starting Orlix. To watch the demo colony: Open an Experiment, choose demo, then seed.exp, then Start."
    exec build/orlix/orlix
fi

echo "No display is available (neither DISPLAY nor WAYLAND_DISPLAY is set): running the demo colony headless"
echo "for one simulated day instead..."
build/orlix/orlix-run demo --duration 12000
echo
echo "The demo's files are in build/orlix/EXP/demo/:"
echo "  seed.exp      the state every run starts from"
echo "  simul001.exp  the snapshot of the run (every simulated day)"
echo "  demograp.001  the number of agents of each type, every 1000 cycles"
echo "  taskfreq.001  how often each worker ran each task, per simulated day"
echo "The whole demo, 30 simulated days: build/orlix/orlix-run demo"
