#!/usr/bin/env bash
# The agents of the marks scenario with N workers (default 1000), as orlix-run create options: the workers
# spread over the whole arena (columns and rows 2 to 99) in the stress scenario's fixed pattern.
set -euo pipefail
workers=${1:-1000}
args=()
for ((i = 0; i < workers; i++)); do
  args+=(--agent "Worker@$((2 + (i * 37) % 98)),$((2 + (i * 61 + i / 98) % 98))")
done
printf '%s\n' "${args[@]}"
