#!/usr/bin/env bash
# The agents of the stress scenario with N workers (default 1000), as orlix-run create options: the
# queen on the arena's source of humidity (50, 50), 40 eggs on the places around her, and the workers
# spread over the whole arena (columns and rows 2 to 99) in a fixed pattern.
set -euo pipefail
workers=${1:-1000}
args=(--agent Queen@50,50)
for ((i = 0; i < 40; i++)); do
  args+=(--agent "Egg@$((48 + i % 5)),$((48 + (i / 5) % 5))")
done
for ((i = 0; i < workers; i++)); do
  args+=(--agent "Worker@$((2 + (i * 37) % 98)),$((2 + (i * 61 + i / 98) % 98))")
done
printf '%s\n' "${args[@]}"
