#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Orlix needs.
# Quick and silent when everything is there already.
set -euo pipefail

packages=(
  g++ cmake ninja-build pkg-config
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libstb-dev libjemalloc-dev libsqlite3-dev libssl-dev
  qt6-base-dev qt6-charts-dev qt6-svg-dev libqt6opengl6-dev libgl-dev
  libavcodec-dev libavformat-dev libswscale-dev libgif-dev ffmpeg
  slurm-wlm munge parallel
  xvfb xauth xdotool
  dpkg-dev lintian desktop-file-utils appstream
  clang libclang-rt-14-dev clang-format-14
  time nodejs valgrind groff-base
  librsvg2-bin poppler-utils
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
