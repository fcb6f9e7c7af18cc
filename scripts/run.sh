#!/usr/bin/env bash
# Sets up the machine, builds Orlix in Release and starts the desktop program running the bundled demo
# colony (its former run files are removed first, so every demo starts afresh), or the experiment given:
#
#   scripts/run.sh                       the demo colony
#   scripts/run.sh EXPERIMENT [FILE]     an experiment of build/orlix/EXP/, at FILE (seed.exp by default)
#   scripts/run.sh --launcher            the launcher only
#
# Without a display it says so and runs the demo headless for one simulated day (12,000 cycles) instead,
# then says where its files are.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    if [ "${1:-}" = "--launcher" ]; then
        exec build/orlix/orlix
    fi
    if [ $# -eq 0 ]; then
        find build/orlix/EXP/demo -maxdepth 1 -type f ! -name seed.exp -delete
        set -- demo
    fi
    echo "Starting Orlix on the experiment $1: Pause stops it, Start goes on."
    exec build/orlix/orlix "$@"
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
