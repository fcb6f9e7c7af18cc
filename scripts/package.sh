#!/usr/bin/env bash
# Sets up the machine, builds Orlix in Release (in build/, as scripts/test.sh does) and makes its Debian
# package, build/orlix_VERSION_ARCH.deb, which installs with
#
#   sudo apt-get install ./build/orlix_VERSION_ARCH.deb
#
# and is checked with lintian.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
rm -f build/orlix_*.deb
(cd build && cpack >/dev/null)
package=$(ls build/orlix_*_*.deb)
lintian --fail-on error --display-info "$package" 2>/dev/null
echo "The package: $package"
