# Sourced by the long-running checks: builds orlix-run in Release (in build/, or ORLIX_BUILD) when needed and
# gives a temporary copy of the program folder, removed on exit.
#   runnerhome NAME   sets runner (the orlix-run to use), home (the copy) and folder (its demo experiment)
runnerhome() {
  local build=${ORLIX_BUILD:-build}
  if [ ! -f "$build/build.ninja" ]; then
    cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  fi
  cmake --build "$build" --target orlix-run orlix_data >/dev/null
  runner="$(cd "$build/orlix" && pwd)/orlix-run"
  home=$(mktemp -d "${TMPDIR:-/tmp}/orlix-$1-XXXXXX")
  trap 'rm -rf "$home"' EXIT
  cp -r "$build/orlix/." "$home/"
  rm -f "$home/orlix-run" "$home/orlix"
  folder="$home/EXP/demo"
}
