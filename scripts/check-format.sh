#!/usr/bin/env bash
# Checks that the lines changed since BASE (the working tree against it, uncommitted changes included) are
# formatted as .clang-format says; lines nobody changed are left as they are. BASE is by default where the
# current branch left main, or the commit before when the branch is main itself. Prints the changes
# clang-format would make and exits non-zero when there are some; `git clang-format-14 BASE` makes them.
#
#   scripts/check-format.sh [BASE]
set -euo pipefail
cd "$(dirname "$0")/.."

if ! git rev-parse --git-dir > /dev/null 2>&1; then
    echo "check-format: not a git checkout; nothing to compare" >&2
    exit 0
fi
base=${1:-}
if [ -z "$base" ]; then
    base=$(git merge-base HEAD main 2> /dev/null || git rev-parse HEAD)
    if [ "$base" = "$(git rev-parse HEAD)" ]; then base=$(git rev-parse -q --verify HEAD~1 || echo "$base"); fi
fi
out=$(git clang-format-14 --diff --extensions c,cc,cpp,h,hpp "$base" -- src app tests bench fuzz)
# It prints a diff when it would change something, else a sentence; it exits 0 either way.
if [ "${out#diff }" != "$out" ]; then
    echo "$out"
    echo "check-format: the lines above, changed since $(git rev-parse --short "$base"), are not formatted" \
         "as .clang-format says (git clang-format-14 $(git rev-parse --short "$base") formats them)" >&2
    exit 1
fi
